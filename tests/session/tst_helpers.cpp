// The database helper routines on the stand-in.

#include "DatabaseHelpers.h"
#include "DatabaseTestCase.h"
#include "DbError.h"
#include "DbQuery.h"
#include "ErrorOf.h"

#include <QTest>

class HelpersTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    HelpersTest()
        : DatabaseTestCase(QStringLiteral("tst_helpers"))
    {
    }

private:
    std::unique_ptr<DbConnection> m_c;
    QStringList m_sent;

private slots:
    void initTestCase()
    {
        m_db->adminExec(QStringLiteral(
            "insert into telka_ven.entidade values (100, 'Ativa', 1), (101, 'Inativa', 0), (102, 'Sem flag', null);"
            "insert into telka_mat.fornecedor values (10, '12.345.678/0001-90', 'Fornecedor Dez', 100),"
            " (11, null, null, 101);"
            "insert into telka_fis.empresa (codigo_empresa, razao_social, utiliza_integracao_neogrid) values (1, 'Um', 1);"
            "create sequence telka_ven.sq_sem_permissao;"));
        m_c = m_db->connection();
        m_c->open();
        m_c->setStatementTrace([this](const QString &s) { m_sent << s; });
    }

    void init() { m_sent.clear(); }

    void cleanupTestCase()
    {
        m_c.reset();
    }

    void buscaValorStatements()
    {
        const auto name = BuscaValor(*m_c, "TELKA_MAT.FORNECEDOR", "Razao_social", "CODIGO_FORNECEDOR", QString(), 10.0);
        QCOMPARE(name, std::optional<QString>(QStringLiteral("Fornecedor Dez")));
        const auto active = BuscaValor(*m_c, "TELKA_MAT.FORNECEDOR", "Razao_social", "CODIGO_FORNECEDOR",
                                       "id_entidade = 100", 10.0);
        QCOMPARE(active, name);
        QCOMPARE(m_sent, (QStringList{
                             "SELECT Razao_social FROM TELKA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :1",
                             "SELECT Razao_social FROM TELKA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :1\nAND (id_entidade = 100)"}));
    }

    void buscaValorNoRowAndNull()
    {
        QCOMPARE(BuscaValor(*m_c, "telka_mat.fornecedor", "razao_social", "codigo_fornecedor", QString(), 99.0), std::nullopt);
        QCOMPARE(BuscaValor(*m_c, "telka_mat.fornecedor", "razao_social", "codigo_fornecedor", QString(), 11.0),
                 std::optional<QString>(QString()));
        // a numeric column in its delivered text form: numeric(1,0) is an 8-bit integer
        QCOMPARE(BuscaValor(*m_c, "telka_fis.empresa", "utiliza_integracao_neogrid", "codigo_empresa", QString(), 1.0),
                 std::optional<QString>(QStringLiteral("1")));
        // a text key keeps its type and stays a bound value
        QCOMPARE(BuscaValor(*m_c, "telka_mat.fornecedor", "codigo_fornecedor", "cgc", QString(),
                            QStringLiteral("12.345.678/0001-90")),
                 std::optional<QString>(QStringLiteral("10")));
        QCOMPARE(BuscaValor(*m_c, "telka_mat.fornecedor", "codigo_fornecedor", "cgc", QString(), QStringLiteral("x' or '1'='1")),
                 std::nullopt);
        QVERIFY(errorOf([&] { BuscaValor(*m_c, "telka_mat.nada", "x", "y", QString(), 1.0); }).contains(QLatin1String("does not exist")));
    }

    void proximoSequencial()
    {
        const double first = ProximoSequencial(*m_c, QStringLiteral("  telka_ven.sq_historico_neogrid\t"));
        const double second = ProximoSequencial(*m_c, QStringLiteral("telka_ven.sq_historico_neogrid"));
        QCOMPARE(second, first + 1);
        QCOMPARE(m_sent.first(), QStringLiteral("SELECT nextval('telka_ven.sq_historico_neogrid') SEQUENCIAL"));
        QCOMPARE(errorOf([&] { ProximoSequencial(*m_c, QStringLiteral(" telka_ven.sq_nada ")); }),
                 QStringLiteral("Sequence telka_ven.sq_nada não existe!"));
        // exists, but the role may not use it
        QCOMPARE(errorOf([&] { ProximoSequencial(*m_c, QStringLiteral("telka_ven.sq_sem_permissao")); }),
                 QStringLiteral("Sequence telka_ven.sq_sem_permissao não existe!"));
    }

    void dataServidor()
    {
        const QDateTime server = DataServidor(*m_c);
        QVERIFY(qAbs(server.secsTo(QDateTime::currentDateTime())) < 5);
        QCOMPARE(server.time().msec(), 0);
    }

    void entidadeAtiva()
    {
        QCOMPARE(EntidadeAtiva(*m_c, 100), 1);
        QCOMPARE(EntidadeAtiva(*m_c, 101), 0);
        QCOMPARE(EntidadeAtiva(*m_c, 102), 0);
        QCOMPARE(EntidadeAtiva(*m_c, 999), 0);
        QCOMPARE(m_sent.first(), QStringLiteral(" select ativa \n   from telka_ven.entidade \n  where id_entidade = :id_entidade "));
    }

    void registroAlterado()
    {
        QVERIFY(!RegistroAlterado(nullptr));
        DbQuery q(m_c.get());
        QVERIFY(!RegistroAlterado(&q)); // closed
        q.setSql({QStringLiteral("select * from telka_mat.fornecedor where codigo_fornecedor = 11")});
        q.setCachedUpdates(true);
        q.open();
        QVERIFY(!RegistroAlterado(&q)); // browsing
        q.edit();
        q.fieldByName("cgc").setValue(QString()); // NULL to the empty text: same text form
        QVERIFY(!RegistroAlterado(&q));
        q.fieldByName("id_entidade").setValue(101); // the same value again
        QVERIFY(!RegistroAlterado(&q));
        q.fieldByName("razao_social").setValue(QStringLiteral("0"));
        QVERIFY(RegistroAlterado(&q));
        q.cancel();
        q.append();
        QVERIFY(!RegistroAlterado(&q)); // nothing filled in
        q.fieldByName("codigo_fornecedor").setValue(12); // a key filled in automatically
        QVERIFY(RegistroAlterado(&q));
        q.cancel();

        DbQuery history(m_c.get());
        history.setSql({QStringLiteral("select id_historico_neogrid, mensagem_integracao from telka_ven.historico_neogrid")});
        history.open();
        history.append();
        history.cancel();
        QVERIFY(!RegistroAlterado(&history)); // empty again
        m_db->adminExec("insert into telka_ven.historico_neogrid (id_historico_neogrid, mensagem_integracao) values (1, 'x')");
        history.close();
        history.open();
        history.edit();
        history.fieldByName("mensagem_integracao").setValue(QStringLiteral("x")); // a large object: the mark counts
        QVERIFY(RegistroAlterado(&history));
    }
};

QTEST_GUILESS_MAIN(HelpersTest)
#include "tst_helpers.moc"
