#pragma once

#include "DriverKind.h"

// The PostgreSQL stand-in through Qt's QPSQL and libpq: a libpq URI as the
// database name, libpq's connect timeout, keepalives and the server's own
// limits as connection options, a stoppable wait for the server, and the
// session's notices and waits watched through libpq, long results read
// straight from libpq, the role's password bound by libpq alone, and the run
// lock answered as a result.
class PostgresKind : public DriverKind
{
public:
    QString name() const override;
    const SqlDialect &dialect() const override;
    QString databaseNameProblem(const QString &database) const override;
    void configure(QSqlDatabase &db, const ConnectSettings &settings) const override;
    void reachServer(const QSqlDatabase &db, const ConnectSettings &settings) const override;
    std::unique_ptr<ServerWaitWatch> sessionOpened(const QSqlDatabase &db, int serverWaitSeconds) const override;
    std::unique_ptr<RowSource> streamedRows(DbConnection &connection, const QString &sql, const ParsedSql &parsed,
                                            const QVector<const DbParam *> &parameters,
                                            const DescribeColumns &describe) const override;
    void enableRole(DbConnection &connection, const QString &role, const QString &password) const override;
    bool tryTakeRunLock(DbConnection &connection, int company) const override;

    /// libpq's options for the module's wait limits, after those the user gave.
    static QString waitOptions(const DbConnection::WaitLimits &limits, const QString &userServerOptions = QString());
    /// key='value' for libpq's connection string; refuses what it cannot carry.
    static QString connectOption(const QString &key, const QString &value);
    /// 'value' as libpq's connection string quotes it (\ and ' escaped), as Qt's QPSQL does.
    static QString quotedConnectValue(QString value);
    /// libpq's connection string for `db`'s settings, as Qt's QPSQL composes it.
    static QByteArray connectString(const QSqlDatabase &db);
};
