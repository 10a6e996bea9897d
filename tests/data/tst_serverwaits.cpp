// What a session does about a server that keeps it waiting: a server or a
// proxy that stops answering while the network still acknowledges ends
// within the session's limit on a single wait, and a stop request of the
// process cancels the statement being waited on, leaving the session usable.

#include "DatabaseTestCase.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorOf.h"
#include "StallingProxy.h"
#include "StopRequest.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

class ServerWaitsTest : public DatabaseTestCase
{
    Q_OBJECT
public:
    ServerWaitsTest()
        : DatabaseTestCase(QStringLiteral("tst_serverwaits"))
    {
    }

private:

    static qint64 answer(DbConnection &connection)
    {
        DbQuery q(&connection);
        q.setSql({QStringLiteral("select 41 + 1 as n")});
        q.open();
        return q.field(0).asInteger();
    }

private slots:
    // Keepalives succeed through a stalled proxy: only the limit on a single
    // wait (statement limit plus dead-peer limit) ends it, whether the
    // session waits for a statement, for the next rows of a streamed read,
    // at its set-up or at a commit; a new session through the proxy answers.
    void stalledServerEndsWithinItsLimit()
    {
        StallingProxy proxy(quint16(TestDatabase::requiredEnv("NEOGRID_TEST_PORT").toUInt()));
        auto connection = m_db->connection();
        connection->setDatabaseName(QStringLiteral("postgresql://127.0.0.1:%1/%2").arg(proxy.port()).arg(m_db->name()));
        connection->setWaitLimits({0, 1, 1});
        QCOMPARE(connection->serverWaitSeconds(), 2);
        const QString stalled = QStringLiteral("Tempo de espera esgotado: o servidor não respondeu em 2 s");
        QElapsedTimer clock;

        for (const bool streamed : {false, true}) {
            connection->open();
            const QByteArray marker = streamed ? "stall-streamed" : "stall-buffered";
            proxy.stallWhenClientSends(marker);
            DbQuery q(connection.get());
            q.setUniDirectional(streamed);
            q.setSql({QStringLiteral("select '%1' as x").arg(QLatin1String(marker))});
            clock.start();
            const QString error = errorOf([&] { q.open(); });
            QVERIFY2(clock.elapsed() < 10000, marker);
            QVERIFY2(error.startsWith(stalled), qPrintable(error));
            connection->reopenIfLost();
            QCOMPARE(answer(*connection), 42);
        }

        // Rows that stop coming after the first ones.
        DbQuery rows(connection.get());
        rows.setUniDirectional(true);
        // wide rows: what the kernel buffers between proxy and client is soon read
        rows.setSql({QStringLiteral("select g, repeat('x', 1000) as filler from generate_series(1, 1000000) g")});
        rows.open();
        proxy.stallNow();
        clock.start();
        const QString reading = errorOf([&] {
            while (!rows.eof())
                rows.next();
        });
        QVERIFY2(clock.elapsed() < 10000, "rows");
        QVERIFY2(reading.startsWith(stalled), qPrintable(reading));

        // The session's set-up (enabling the role), then a commit.
        proxy.stallWhenClientSends("telka.set_role");
        connection->close();
        clock.start();
        const QString setUp = errorOf([&] { connection->open(); });
        QVERIFY2(clock.elapsed() < 10000, qPrintable(setUp));
        QVERIFY2(setUp.startsWith(stalled), qPrintable(setUp));
        QVERIFY(!connection->isOpen());
        proxy.stallWhenClientSends("COMMIT");
        connection->open();
        connection->startTransaction();
        clock.start();
        const QString commit = errorOf([&] { connection->commit(); });
        QVERIFY2(clock.elapsed() < 10000, qPrintable(commit));
        QVERIFY2(commit.startsWith(stalled), qPrintable(commit));
        QCOMPARE(proxy.stalls(), 5);
    }

    // A stop request cancels the statement that is being waited on at once
    // (the session answers afterwards); a statement begun after it runs.
    void stopRequestCancelsTheWaitingStatement()
    {
        auto connection = m_db->connection();
        connection->open();
        DbQuery slow(connection.get());
        slow.setSql({QStringLiteral("select pg_sleep(30) as dorme")});
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            StopRequest::request(15);
        });
        QElapsedTimer clock;
        clock.start();
        const QString error = errorOf([&] { slow.open(); });
        stopper.join();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(error));
        QVERIFY2(error.startsWith(QStringLiteral("Comando cancelado a pedido.")), qPrintable(error));
        QVERIFY(StopRequest::requested());
        QCOMPARE(StopRequest::signal(), 15);

        DbQuery after(connection.get());
        after.setSql({QStringLiteral("select pg_sleep(0.5) as dorme, 42 as n")});
        after.open();
        QCOMPARE(after.field(1).asInteger(), 42);
        StopRequest::clear();
        QVERIFY(!StopRequest::requested());
    }
};

QTEST_GUILESS_MAIN(ServerWaitsTest)
#include "tst_serverwaits.moc"
