#pragma once

#include "OracleClient.h"

#include <QSqlDriver>

struct dpiConn;
struct dpiContext;

// Qt SQL's view of one Oracle session through ODPI-C. Outside a transaction
// every statement commits by itself, as the data layer expects of a driver.
//
// Connection options ("NAME=VALUE;" each):
//   CALL_TIMEOUT=ms      the longest single round trip (Oracle client 18 or later)
//   CONNECT_TIMEOUT=s    the longest wait while connecting, written into an
//                        Easy Connect string (client 19 or later) or a
//                        connect descriptor; a TNS alias keeps its own
class OracleSqlDriver final : public QSqlDriver
{
    Q_OBJECT
public:
    explicit OracleSqlDriver(QObject *parent = nullptr);
    ~OracleSqlDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;
    QVariant handle() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QSqlRecord record(const QString &tableName) const override;
    QSqlIndex primaryIndex(const QString &tableName) const override;

    dpiConn *connection() const { return m_connection; }
    dpiContext *context() const { return m_context; }
    bool inTransaction() const { return m_inTransaction; }

private:
    bool endTransaction(bool commit);

    dpiContext *m_context = nullptr;
    dpiConn *m_connection = nullptr;
    bool m_inTransaction = false;
};
