// Connections and queries on the PostgreSQL stand-in: opening and its
// after-connect hook, errors with the database's message, parameter binding,
// field access, transactions and the unidirectional (streaming) mode.

#include "DatabaseTestCase.h"
#include "DbError.h"
#include "DbQuery.h"
#include "DriverWording.h"
#include "EnglishWords.h"
#include "ErrorOf.h"
#include "DriverKind.h"
#include "SqlDialect.h"

#include <QTest>

#include <functional>

class QueryTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    QueryTest()
        : DatabaseTestCase(QStringLiteral("tst_query"))
    {
    }

private:

private slots:
    void initTestCase()
    {
        m_db->adminExec(QStringLiteral(
            "insert into telka_fis.empresa (codigo_empresa, razao_social, utiliza_integracao_neogrid) values"
            " (1, 'Empresa Um', 1), (2, 'Empresa Dois', 0), (123, 'Empresa Cento e Vinte e Tres', null);"
            "insert into telka_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, data_emissao, situacao, numero_documento) values"
            " (1, 1, '2024-03-01 00:00:00', 'A', 10), (2, 1, '2024-03-31 00:00:00', 'A', 11),"
            " (3, 1, '2024-03-31 23:00:00', 'A', 12), (4, 1, '2024-02-29 23:59:59', 'A', 13);"));
    }

    void openRunsTheHookEveryTime()
    {
        auto c = m_db->connection();
        int runs = 0;
        c->setAfterConnect([&runs](DbConnection &) { ++runs; });
        c->open();
        c->open(); // already open: nothing happens
        QCOMPARE(runs, 1);
        c->close();
        DbQuery q(c.get());
        q.setSql({QStringLiteral("select 1 as um")});
        q.open(); // a query opens the closed connection by itself, with the hook
        QCOMPARE(runs, 2);
        QCOMPARE(q.fieldByName(QStringLiteral("UM")).asString(), QStringLiteral("1"));
    }

    void failingHookLeavesTheConnectionClosed()
    {
        auto c = m_db->connection(false);
        c->setAfterConnect([](DbConnection &) { throw DbError(QStringLiteral("set-up refused")); });
        QCOMPARE(errorOf([&] { c->open(); }), QStringLiteral("set-up refused"));
        QVERIFY(!c->isOpen());
    }

    void connectionErrors()
    {
        auto wrongPassword = m_db->connection(false);
        wrongPassword->setPassword(QStringLiteral("wrong"));
        const QString authentication = errorOf([&] { wrongPassword->open(); });
        // The module's sentence first (libpq has no Portuguese), then the client's own text.
        QVERIFY2(authentication.startsWith(QStringLiteral(
                     "Não foi possível conectar ao banco de dados: o usuário ou a senha foram recusados pelo servidor. "))
                     && authentication.contains(QLatin1String("password authentication failed")),
                 qPrintable(authentication));

        auto unreachable = m_db->connection(false);
        unreachable->setDatabaseName(QStringLiteral("postgresql://127.0.0.1:1/telka"));
        const QString refused = errorOf([&] { unreachable->open(); });
        QVERIFY2(refused.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados: o servidor recusou a conexão"))
                     && refused.contains(QStringLiteral("Não foi possível conectar: connection to server at \"127.0.0.1\", port 1 failed")),
                 qPrintable(refused));

        auto noDriver = m_db->connection(false);
        noDriver->setDriverName(QStringLiteral("QOCI"));
        const QString missing = errorOf([&] { noDriver->open(); });
        QVERIFY2(missing.contains(QStringLiteral("QOCI não está disponível")), qPrintable(missing));

        auto unknownDriver = m_db->connection(false);
        unknownDriver->setDriverName(QStringLiteral("QFOO"));
        QVERIFY(errorOf([&] { unknownDriver->open(); }).contains(QStringLiteral("Driver de banco de dados 'QFOO' não suportado")));
    }

    // An address's own settings are kept, but never lift the module's limits;
    // an address whose host or port cannot be read is refused before libpq
    // could take its defaults (or PGHOST/PGPORT) instead.
    void addressesCannotLiftTheLimits()
    {
        auto c = m_db->connection(false);
        c->setDatabaseName(m_db->uri()
                           + QStringLiteral("?options=-c%20lock_timeout%3D600000%20-c%20application_name%3Dda_uri&connect_timeout=3600"));
        DbConnection::WaitLimits limits;
        limits.lockSeconds = 2;
        limits.statementSeconds = 30;
        c->setWaitLimits(limits);
        c->setConnectTimeout(5);
        DbQuery q(c.get());
        q.setSql({QStringLiteral("select current_setting('lock_timeout') as espera, current_setting('statement_timeout') as limite,"
                                 " current_setting('application_name') as nome")});
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("ESPERA")).asString(), QStringLiteral("2s"));
        QCOMPARE(q.fieldByName(QStringLiteral("LIMITE")).asString(), QStringLiteral("30s"));
        QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("da_uri"));
        q.close();

        for (const QString &address : {QStringLiteral("postgresql://127.0.0.1:99999/telka"), QStringLiteral("postgresql://127.0.0.1:5x/telka"),
                                       QStringLiteral("postgresql://[::1:5432/telka")}) {
            auto bad = m_db->connection(false);
            bad->setDatabaseName(address);
            const QString refused = errorOf([&] { bad->open(); });
            QVERIFY2(refused.startsWith(QStringLiteral("Não foi possível conectar: ")) && refused.contains(QStringLiteral("inválid")),
                     qPrintable(address + QStringLiteral(": ") + refused));
        }
    }

    // What the data layer says in its own words, and Qt's driver words before
    // the server's message, are Brazilian Portuguese.
    void ownMessagesArePortuguese()
    {
        auto c = m_db->connection();
        DbQuery rows(c.get());
        rows.setSql({QStringLiteral("select codigo_empresa from telka_fis.empresa where codigo_empresa > :minimo")});
        DbQuery closed(c.get());
        closed.setSql({QStringLiteral("select 1 as um")});
        const QList<std::pair<const char *, std::function<void()>>> cases{
            {"unknown parameter", [&] { rows.paramByName(QStringLiteral("nada")); }},
            {"parameter without value", [&] { rows.open(); }},
            {"closed dataset", [&] { closed.next(); }},
            {"edit on a closed dataset", [&] { closed.edit(); }},
            {"no update table", [&] { closed.applyUpdates(); }},
            {"unknown field", [&] { closed.fieldByName(QStringLiteral("nada")); }},
            {"field out of range", [&] { closed.field(7); }},
            {"commit without transaction", [&] { c->commit(); }},
            {"rollback without transaction", [&] { c->rollback(); }},
            {"second transaction", [&] { c->startTransaction(); c->startTransaction(); }},
            {"unknown connection option", [&] {
                 auto odd = m_db->connection(false);
                 odd->setDatabaseName(QStringLiteral("postgresql://127.0.0.1:1/telka?Nada=1"));
                 odd->open();
             }},
            {"no user", [&] { auto none = m_db->connection(false); none->setUserName(QString()); none->open(); }},
            {"no driver", [&] { auto none = m_db->connection(false); none->setDriverName(QStringLiteral("QFOO")); none->open(); }},
        };
        for (const auto &[name, body] : cases) {
            const QString message = errorOf(body);
            QVERIFY2(message != QLatin1String("<no error>"), name);
            QVERIFY2(englishWords(message).isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), message)));
        }
        c->rollback();

        QCOMPARE(DriverWording::portuguese(QStringLiteral("QOCI: Unable to execute statement")),
                 QStringLiteral("QOCI: Não foi possível executar o comando"));
        QCOMPARE(DriverWording::portuguese(QStringLiteral("Unable to fetch row")), QStringLiteral("Não foi possível ler o registro"));
        QCOMPARE(DriverWording::portuguese(QStringLiteral("QPSQL: something new")), QStringLiteral("QPSQL: something new"));
        DbQuery missing(c.get());
        missing.setSql({QStringLiteral("select * from telka.nao_existe")});
        const QString refused = errorOf([&] { missing.open(); });
        QVERIFY2(refused.startsWith(QStringLiteral("QPSQL: Não foi possível executar o comando: ")), qPrintable(refused));
        missing.setUniDirectional(true);
        const QString streamed = errorOf([&] { missing.open(); });
        QVERIFY2(streamed.startsWith(QStringLiteral("QPSQL: Não foi possível")), qPrintable(streamed));
    }

    void roleGivesThePrivileges()
    {
        auto withoutRole = m_db->connection(false);
        DbQuery q(withoutRole.get());
        q.setSql({QStringLiteral("select count(*) from telka_fis.empresa")});
        QVERIFY(errorOf([&] { q.open(); }).contains(QLatin1String("permission denied")));

        // A wrong password is refused with the database's text, and the session goes on without the role.
        QCOMPARE(errorOf([&] { withoutRole->kind().enableRole(*withoutRole, QStringLiteral("TELKA_USER"), QStringLiteral("WRONGPASSWORD")); }),
                 QStringLiteral("ORA-01979: missing or invalid password for role 'TELKA_USER'"));
        QVERIFY(errorOf([&] { q.open(); }).contains(QLatin1String("permission denied")));

        auto withRole = m_db->connection();
        DbQuery ok(withRole.get());
        ok.setSql({QStringLiteral("select count(*) from telka_fis.empresa")});
        ok.open();
        QCOMPARE(ok.field(0).asInteger(), 3);
    }

    void statementErrorsCarryTheDatabaseMessage()
    {
        auto c = m_db->connection();
        DbQuery q(c.get());
        q.setSql({QStringLiteral("select * from telka.nao_existe")});
        QVERIFY(errorOf([&] { q.open(); }).contains(QLatin1String("relation \"telka.nao_existe\" does not exist")));
        QVERIFY(!q.isActive());
        q.setSql({QStringLiteral("select coluna_inexistente from telka_fis.empresa")});
        QVERIFY(errorOf([&] { q.open(); }).contains(QLatin1String("coluna_inexistente")));
        q.setSql({QStringLiteral("select 1 from telka_fis.empresa where codigo_empresa = :codigo_empresa")});
        QCOMPARE(errorOf([&] { q.open(); }), QStringLiteral("O parâmetro 'codigo_empresa' não tem valor."));
        // the connection stays usable after a failed statement
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setFloat(1);
        q.open();
        QVERIFY(!q.isEmpty());
    }

    void parameterBinding()
    {
        auto c = m_db->connection();
        DbQuery q(c.get());
        const SqlDialect &d = c->dialect();
        q.setSql({QStringLiteral("select %1 * 2 as dobro,").arg(d.typedParameter("valor", ParamType::Float)),
                  QStringLiteral("       %1 as dia,").arg(d.dateToChar(d.typedParameter("Dia", ParamType::Date), "YYYYMMDD")),
                  QStringLiteral("       %1 as instante,").arg(d.typedParameter("instante", ParamType::DateTime)),
                  QStringLiteral("       %1 as texto,").arg(d.typedParameter("texto", ParamType::Text)),
                  QStringLiteral("       %1 + 1 as outra_vez").arg(d.typedParameter("VALOR", ParamType::Float))});
        QCOMPARE(q.params().count(), 4); // "valor" and "VALOR" are one parameter
        q.paramByName(QStringLiteral("valor")).setFloat(2.5);
        q.paramByName(QStringLiteral("dia")).setDate(QDate(2024, 3, 31));
        q.paramByName(QStringLiteral("instante")).setDateTime(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 58)));
        q.paramByName(QStringLiteral("texto")).setText(QStringLiteral("O'Brien; -- não é SQL"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("dobro")).asFloat(), 5.0);
        QCOMPARE(q.fieldByName(QStringLiteral("dia")).asString(), QStringLiteral("20240331"));
        QCOMPARE(q.fieldByName(QStringLiteral("instante")).asDateTime(), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 58)));
        QCOMPARE(q.fieldByName(QStringLiteral("texto")).asString(), QStringLiteral("O'Brien; -- não é SQL"));
        QCOMPARE(q.field(4).asFloat(), 3.5);
    }

    // Dates bind at midnight: a note later on the final day falls outside the period.
    void dateBoundsAreInclusiveAtMidnight()
    {
        auto c = m_db->connection();
        DbQuery q(c.get());
        q.setSql({QStringLiteral("select numero_documento from telka_nfe.nota_fiscal"),
                  QStringLiteral(" where data_emissao between :data_inicial and :data_final"),
                  QStringLiteral(" order by numero_documento")});
        q.paramByName(QStringLiteral("data_inicial")).setDate(QDate(2024, 3, 1));
        q.paramByName(QStringLiteral("data_final")).setDate(QDate(2024, 3, 31));
        q.open();
        QStringList documents;
        for (; !q.eof(); q.next())
            documents << q.field(0).asString();
        QCOMPARE(documents, (QStringList{"10", "11"}));
    }

    void navigationAndFields()
    {
        auto c = m_db->connection();
        DbQuery q(c.get());
        q.setSql({QStringLiteral("select codigo_empresa, razao_social, utiliza_integracao_neogrid"),
                  QStringLiteral("  from telka_fis.empresa order by codigo_empresa")});
        int opened = 0;
        q.setAfterOpen([&opened](DbQuery &) { ++opened; });
        q.open();
        QCOMPARE(opened, 1);
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(q.fieldCount(), 3);
        QVERIFY(q.bof());
        QCOMPARE(q.field(0).asString(), QStringLiteral("1"));
        q.next();
        QCOMPARE(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("Empresa Dois"));
        q.last();
        QVERIFY(q.eof());
        QCOMPARE(q.field(0).asString(), QStringLiteral("123"));
        QVERIFY(q.fieldByName(QStringLiteral("utiliza_integracao_neogrid")).isNull());
        QCOMPARE(q.fieldByName(QStringLiteral("utiliza_integracao_neogrid")).asString(), QString());
        q.next(); // stays on the last row
        QCOMPARE(q.field(0).asString(), QStringLiteral("123"));
        q.first();
        QCOMPARE(q.recNo(), 0);
        QCOMPARE(errorOf([&] { q.fieldByName(QStringLiteral("nome")); }), QStringLiteral("Campo 'nome' não encontrado."));
        QVERIFY(errorOf([&] { q.field(3); }).contains(QLatin1String("fora do intervalo")));
        // a new statement closes the query
        q.setSql({QStringLiteral("select 1")});
        QVERIFY(!q.isActive());
    }

    void transactions()
    {
        auto c = m_db->connection();
        DbQuery insert(c.get());
        insert.setSql({QStringLiteral("insert into telka_ven.produto_neogrid values (:id, 1, 1, 1)")});

        c->startTransaction();
        QVERIFY(c->inTransaction());
        insert.paramByName(QStringLiteral("id")).setFloat(900);
        insert.execSql();
        QCOMPARE(insert.rowsAffected(), 1);
        c->rollback();
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_ven.produto_neogrid where id_produto_neogrid = 900")).toInt(), 0);

        c->startTransaction();
        insert.execSql();
        c->commit();
        QVERIFY(!c->inTransaction());
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_ven.produto_neogrid where id_produto_neogrid = 900")).toInt(), 1);

        // outside a transaction every statement commits by itself
        insert.paramByName(QStringLiteral("id")).setFloat(901);
        insert.execSql();
        QCOMPARE(m_db->adminValue(QStringLiteral("select count(*) from telka_ven.produto_neogrid where id_produto_neogrid = 901")).toInt(), 1);
        QVERIFY(errorOf([&] { c->commit(); }).contains(QStringLiteral("Nenhuma transação está ativa")));
    }

    void streaming()
    {
        auto c = m_db->connection();
        DbQuery stream(c.get());
        stream.setUniDirectional(true);
        stream.setSql({QStringLiteral("select g as n, cast(g as numeric(12,2)) / 4 as q from generate_series(1, 20000) g")});
        stream.open();
        QCOMPARE(stream.recordCount(), -1);

        DbQuery other(c.get());
        other.setSql({QStringLiteral("select 1")});
        QVERIFY(errorOf([&] { other.open(); }).contains(QLatin1String("lendo os registros de outra consulta")));
        QVERIFY(errorOf([&] { stream.edit(); }).contains(QStringLiteral("unidirecional")));

        qint64 count = 0;
        qint64 sum = 0;
        for (; !stream.eof(); stream.next()) {
            ++count;
            sum += stream.field(0).asInteger();
        }
        QCOMPARE(count, qint64(20000));
        QCOMPARE(sum, qint64(20000) * 20001 / 2);
        QCOMPARE(stream.field(1).asString(FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil))),
                 QStringLiteral("5000"));
        // once the last row was read the connection is free again
        other.open();
        QCOMPARE(other.field(0).asInteger(), 1);
    }

    void streamingEmptyResult()
    {
        auto c = m_db->connection();
        DbQuery stream(c.get());
        stream.setUniDirectional(true);
        stream.setSql({QStringLiteral("select codigo_empresa from telka_fis.empresa where codigo_empresa < 0")});
        stream.open();
        QVERIFY(stream.eof());
        QVERIFY(stream.isEmpty());
        QVERIFY(stream.field(0).isNull());
    }
};

QTEST_GUILESS_MAIN(QueryTest)
#include "tst_query.moc"
