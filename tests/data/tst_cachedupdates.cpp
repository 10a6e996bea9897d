// Cached updates: the statements generated from the provider flags, the
// change log, and that a failed apply leaves the database as it was.

#include "DatabaseTestCase.h"
#include "HostObjects.h"
#include "IntegrationStatements.h"
#include "DbError.h"
#include "DbQuery.h"
#include "ErrorOf.h"

#include <QTest>

class CachedUpdatesTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    CachedUpdatesTest()
        : DatabaseTestCase(QStringLiteral("tst_cachedupdates"))
    {
    }

private:
    QStringList m_sent; // statements that reached the database

    int count(const QString &where) const
    {
        return m_db->adminValue(QStringLiteral("select count(*) from telka_ven.produto_neogrid where ") + where).toInt();
    }

    QStringList writes() const
    {
        QStringList result;
        for (const QString &s : m_sent) {
            if (s.startsWith(QLatin1String("INSERT")) || s.startsWith(QLatin1String("UPDATE")) || s.startsWith(QLatin1String("DELETE")))
                result << s;
        }
        return result;
    }

    // The enabled products of company 1 with two looked-up product columns.
    // Two changes, the second one a row the database refuses (a duplicate key); the appended row stays in insert state.
    static void changeFirstAndAppendDuplicate(DbQuery &q)
    {
        q.edit();
        q.fieldByName("integracao_ativa").setValue(0);
        q.post();
        q.append();
        q.fieldByName("id_produto_neogrid").setValue(2);
        q.fieldByName("codigo_empresa").setValue(1);
        q.fieldByName("sequencial_produto").setValue(3);
    }

    void openProducts(DbQuery &q)
    {
        q.setSql(IntegrationStatements::produtos(m_connection->dialect()) + QStringList{QStringLiteral(" order by pn.id_produto_neogrid")});
        q.setCachedUpdates(true);
        q.setUpdateTable(QLatin1String(HostObjects::EnabledProductTable));
        q.paramByName(QStringLiteral("codigo_empresa")).setFloat(1);
        q.open();
    }

private slots:
    void initTestCase()
    {
        m_connection->setStatementTrace([this](const QString &sql) { m_sent << sql; });
    }

    void init()
    {
        m_db->adminExec(QStringLiteral(
            "truncate telka_ven.produto_neogrid, telka_ven.produto, telka_fis.empresa, telka_mat.fornecedor;"
            "insert into telka_ven.produto (sequencial_produto, codigo_produto, descricao) values"
            " (1, 'P1', 'Produto um'), (2, 'P2', 'Produto dois'), (3, 'P3', 'Produto tres');"
            "insert into telka_ven.produto_neogrid values (1, 1, 1, 1), (2, 1, 2, 0);"
            "insert into telka_mat.fornecedor (codigo_fornecedor, razao_social) values (10, 'Fornecedor Dez');"
            "insert into telka_fis.empresa (codigo_empresa, razao_social, utiliza_integracao_neogrid, integracao_neogrid_fornec)"
            " values (1, 'Empresa Um', 1, 10), (2, 'Empresa Dois', null, null);"));
        m_sent.clear();
    }

    void flagsFromTheUpdateTable()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        QCOMPARE(q.fieldByName("id_produto_neogrid").providerFlags(), pfInUpdate | pfInWhere | pfInKey);
        QCOMPARE(q.fieldByName("integracao_ativa").providerFlags(), pfInUpdate | pfInWhere);
        QVERIFY(q.fieldByName("codigo_empresa").required()); // NOT NULL in the table
        QCOMPARE(q.fieldByName("codigo_produto").providerFlags(), ProviderFlags());
        QCOMPARE(q.fieldByName("descricao").providerFlags(), ProviderFlags());
        QVERIFY(!q.fieldByName("descricao").required());
    }

    void updateByKeyWithoutLookUpColumns()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        q.next();
        q.edit();
        q.fieldByName("integracao_ativa").setValue(1);
        q.fieldByName("descricao").setValue(QStringLiteral("only shown, never written"));
        q.post();
        QVERIFY(q.updatesPending());
        QCOMPARE(count("id_produto_neogrid = 2 and integracao_ativa = 1"), 0); // still in the log
        q.applyUpdates();
        QCOMPARE(writes(), QStringList{"UPDATE telka_ven.produto_neogrid SET INTEGRACAO_ATIVA = :NEW_3 WHERE ID_PRODUTO_NEOGRID = :OLD_0"});
        QCOMPARE(count("id_produto_neogrid = 2 and integracao_ativa = 1"), 1);
        QVERIFY(!q.updatesPending()); // applied outside a transaction: committed and cleared
    }

    // A key named by the screen, the other columns out of the row condition,
    // two looked-up columns neither written nor used to find the row.
    void keyFieldsChosenByTheScreen()
    {
        DbQuery q(m_connection.get());
        q.setSql(IntegrationStatements::empresas(m_connection->dialect()));
        q.setCachedUpdates(true);
        q.setCheckRequired(false);
        q.setUpdateTable(QLatin1String(HostObjects::CompanyTable));
        q.setKeyFields({QStringLiteral("CODIGO_EMPRESA")});
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i) {
            DbField &f = q.field(i);
            if (!f.providerFlags().testFlag(pfInKey))
                f.setProviderFlags(f.providerFlags() & ~ProviderFlags(pfInWhere));
        }
        q.fieldByName("razao_social_fornecedor").setProviderFlags({});

        q.edit();
        q.fieldByName("integracao_neogrid_caminho").setValue(QStringLiteral("/srv/neogrid"));
        q.fieldByName("razao_social_fornecedor").setValue(QStringLiteral("Outro"));
        q.post();
        m_connection->startTransaction();
        q.applyUpdates();
        QVERIFY(q.updatesPending()); // inside the caller's transaction the log stays until committed
        m_connection->commit();
        q.commitUpdates();
        QVERIFY(!q.updatesPending());
        QCOMPARE(writes(), QStringList{"UPDATE telka_fis.empresa SET INTEGRACAO_NEOGRID_CAMINHO = :NEW_3 WHERE CODIGO_EMPRESA = :OLD_0"});
        QCOMPARE(m_db->adminValue("select integracao_neogrid_caminho from telka_fis.empresa where codigo_empresa = 1").toString(),
                 QStringLiteral("/srv/neogrid"));
        QCOMPARE(m_db->adminValue("select razao_social from telka_mat.fornecedor where codigo_fornecedor = 10").toString(),
                 QStringLiteral("Fornecedor Dez"));
    }

    // Without a key, the row is found by every pfInWhere column, NULLs included.
    void rowConditionWithoutKey()
    {
        DbQuery q(m_connection.get());
        q.setSql({QStringLiteral("select codigo_empresa, utiliza_integracao_neogrid from telka_fis.empresa where codigo_empresa = 2")});
        q.setCachedUpdates(true);
        q.setUpdateTable(QStringLiteral("telka_fis.empresa"));
        q.open();
        q.fieldByName("codigo_empresa").setProviderFlags(pfInUpdate | pfInWhere);
        q.edit();
        q.fieldByName("utiliza_integracao_neogrid").setValue(1);
        q.post();
        q.applyUpdates();
        QCOMPARE(writes(), QStringList{"UPDATE telka_fis.empresa SET UTILIZA_INTEGRACAO_NEOGRID = :NEW_1 "
                                       "WHERE CODIGO_EMPRESA = :OLD_0 AND UTILIZA_INTEGRACAO_NEOGRID IS NULL"});
        QCOMPARE(m_db->adminValue("select utiliza_integracao_neogrid from telka_fis.empresa where codigo_empresa = 2").toInt(), 1);
    }

    void insertAndDeleteInTheirOrder()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        q.setAfterInsert([](DbQuery &ds) {
            ds.fieldByName("id_produto_neogrid").setValue(3);
            ds.fieldByName("codigo_empresa").setValue(1);
        });
        q.append();
        QCOMPARE(q.state(), DbQuery::State::Insert);
        q.fieldByName("sequencial_produto").setValue(3);
        q.post();
        q.first();
        q.deleteRecord();
        QCOMPARE(q.changeCount(), 2);
        q.applyUpdates();
        QCOMPARE(writes(), (QStringList{
                               "INSERT INTO telka_ven.produto_neogrid (ID_PRODUTO_NEOGRID, CODIGO_EMPRESA, SEQUENCIAL_PRODUTO) "
                               "VALUES (:NEW_0, :NEW_1, :NEW_2)",
                               "DELETE FROM telka_ven.produto_neogrid WHERE ID_PRODUTO_NEOGRID = :OLD_0"}));
        QCOMPARE(count("true"), 2);
        QCOMPARE(count("id_produto_neogrid = 3 and integracao_ativa is null"), 1);
        QCOMPARE(count("id_produto_neogrid = 1"), 0);
    }

    // Two changes, the second refused by the database: nothing of the first
    // stays, and the log is kept for another try.
    void failedApplyInsideTransactionIsRolledBack()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        changeFirstAndAppendDuplicate(q);
        q.post();

        m_connection->startTransaction();
        const QString error = errorOf([&] { q.applyUpdates(); });
        QVERIFY2(error.contains(QLatin1String("duplicate key")), qPrintable(error));
        m_connection->rollback();
        QCOMPARE(count("id_produto_neogrid = 1 and integracao_ativa = 1"), 1);
        QCOMPARE(q.changeCount(), 2);

        q.last();
        q.edit();
        q.fieldByName("id_produto_neogrid").setValue(7);
        q.post();
        q.applyUpdates();
        QCOMPARE(count("id_produto_neogrid = 1 and integracao_ativa = 0"), 1);
        QCOMPARE(count("id_produto_neogrid = 7"), 1);
    }

    // The one save path: a failure rolls back and keeps every change for a
    // retry; a success commits and clears the log.
    void saveKeepsTheLogUntilItSucceeds()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        changeFirstAndAppendDuplicate(q); // left in insert state: save posts it
        const QString error = errorOf([&] { q.save(); });
        QVERIFY2(error.contains(QLatin1String("duplicate key")), qPrintable(error));
        QVERIFY(!m_connection->inTransaction());
        QCOMPARE(count("id_produto_neogrid = 1 and integracao_ativa = 1"), 1); // nothing of the first change
        QCOMPARE(q.changeCount(), 2);

        q.edit();
        q.fieldByName("id_produto_neogrid").setValue(8);
        q.save();
        QVERIFY(!m_connection->inTransaction());
        QCOMPARE(q.changeCount(), 0);
        QCOMPARE(count("id_produto_neogrid = 1 and integracao_ativa = 0"), 1);
        QCOMPARE(count("id_produto_neogrid = 8"), 1);
    }

    void failedApplyOutsideTransactionAppliesNothing()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        q.edit();
        q.fieldByName("integracao_ativa").setValue(0);
        q.post();
        q.next();
        q.edit();
        q.fieldByName("sequencial_produto").setValue(999999); // the value fits; the check below refuses the row
        q.post();
        m_db->adminExec("alter table telka_ven.produto_neogrid add constraint produto_pequeno check (sequencial_produto < 1000)");
        const QString error = errorOf([&] { q.applyUpdates(); });
        m_db->adminExec("alter table telka_ven.produto_neogrid drop constraint produto_pequeno");
        QVERIFY2(error.contains(QLatin1String("produto_pequeno")), qPrintable(error));
        QVERIFY(!m_connection->inTransaction());
        QCOMPARE(count("id_produto_neogrid = 1 and integracao_ativa = 1"), 1);
        QCOMPARE(q.changeCount(), 2);
    }

    void rowChangedMeanwhile()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        m_db->adminExec("delete from telka_ven.produto_neogrid where id_produto_neogrid = 1");
        q.edit();
        q.fieldByName("integracao_ativa").setValue(0);
        q.post();
        QVERIFY(errorOf([&] { q.applyUpdates(); }).contains(QStringLiteral("afetou 0 registros")));
    }

    void requiredFields()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        q.append();
        q.fieldByName("id_produto_neogrid").setValue(5);
        QCOMPARE(errorOf([&] { q.post(); }), QStringLiteral("O campo 'CODIGO_EMPRESA' deve ser preenchido."));
        QCOMPARE(q.state(), DbQuery::State::Insert);
        q.setCheckRequired(false);
        q.post();
        QCOMPARE(q.state(), DbQuery::State::Browse);
        // the database still refuses it: NOT NULL is the table's own rule
        QVERIFY(errorOf([&] { q.applyUpdates(); }).contains(QLatin1String("null value")));
    }

    void cancelUpdatesRestoresTheRows()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        q.edit();
        q.fieldByName("integracao_ativa").setValue(0);
        q.post();
        q.next();
        q.deleteRecord();
        q.append();
        q.fieldByName("id_produto_neogrid").setValue(9);
        q.fieldByName("codigo_empresa").setValue(1);
        q.fieldByName("sequencial_produto").setValue(3);
        q.post();
        QCOMPARE(q.recordCount(), 2);
        q.cancelUpdates();
        QVERIFY(!q.updatesPending());
        QCOMPARE(q.recordCount(), 2);
        q.first();
        QCOMPARE(q.fieldByName("integracao_ativa").asString(), QStringLiteral("1"));
        q.next();
        QCOMPARE(q.fieldByName("id_produto_neogrid").asString(), QStringLiteral("2"));
        QVERIFY(writes().isEmpty());
    }

    // Without cached updates a post writes at once; a refused post leaves the
    // row in edit state with the user's values.
    void immediatePost()
    {
        DbQuery q(m_connection.get());
        q.setSql({QStringLiteral("select * from telka_ven.produto_neogrid order by 1")});
        q.setUpdateTable(QStringLiteral("telka_ven.produto_neogrid"));
        q.open();
        int posted = 0;
        q.setAfterPost([&posted](DbQuery &) { ++posted; });
        q.edit();
        q.fieldByName("integracao_ativa").setValue(0);
        q.post();
        QCOMPARE(posted, 1);
        QCOMPARE(count("id_produto_neogrid = 1 and integracao_ativa = 0"), 1);

        q.next();
        q.edit();
        q.fieldByName("id_produto_neogrid").setValue(1);
        QVERIFY(errorOf([&] { q.post(); }).contains(QLatin1String("duplicate key")));
        QCOMPARE(q.state(), DbQuery::State::Edit);
        QCOMPARE(q.fieldByName("id_produto_neogrid").asString(), QStringLiteral("1"));
        QCOMPARE(posted, 1);
        q.cancel();
        QCOMPARE(q.fieldByName("id_produto_neogrid").asString(), QStringLiteral("2"));
    }

    void modifiedMarkAndOldValues()
    {
        DbQuery q(m_connection.get());
        openProducts(q);
        q.edit();
        QVERIFY(!q.fieldByName("integracao_ativa").isModified());
        q.fieldByName("integracao_ativa").setValue(0);
        QVERIFY(q.fieldByName("integracao_ativa").isModified());
        QCOMPARE(q.fieldByName("integracao_ativa").oldValue().toLongLong(), 1);
        QCOMPARE(q.fieldByName("integracao_ativa").asString(), QStringLiteral("0"));
        QVERIFY(errorOf([&] { q.fieldByName("integracao_ativa").setValue(QStringLiteral("sim")); }).contains(QLatin1String("INTEGRACAO_ATIVA")));
        q.cancel();
        QVERIFY(errorOf([&] { q.fieldByName("integracao_ativa").setValue(0); }).contains(QStringLiteral("não está em alteração ou inclusão")));
    }
};

QTEST_GUILESS_MAIN(CachedUpdatesTest)
#include "tst_cachedupdates.moc"
