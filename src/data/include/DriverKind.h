#pragma once

#include "DbConnection.h"
#include "FieldType.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlField>
#include <QVector>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DbParam;
class QSqlResult;
class RowSource;
class ServerWaitWatch;
class SqlDialect;
struct ParsedSql;

// What differs by database client, answered by one object per Qt SQL driver
// that a connection takes once, from the driver's name: the dialect, how the
// driver is configured and the server reached, what watches an open session,
// how rows are streamed, how a role is enabled and how the run lock is
// taken. The drivers' folders (oracle, postgres) implement it; the drivers
// folder is the one place that knows their names.
class DriverKind
{
public:
    /// What a connection hands its driver when it connects.
    struct ConnectSettings
    {
        QString database;
        int connectTimeout = 0;              // seconds; 0: the client's own
        DbConnection::WaitLimits waitLimits;
        int serverWaitSeconds = 0;           // the longest single wait for the server; 0: none
    };

    /// The kind of a Qt SQL driver's name; throws DbError for a driver the
    /// module does not speak.
    static const DriverKind &named(const QString &driverName);
    /// The module's own Oracle driver: what the ERP's database is reached by
    /// unless NEOGRID_DRIVER says otherwise.
    static const DriverKind &standard();

    virtual ~DriverKind() = default;

    virtual QString name() const = 0;
    virtual const SqlDialect &dialect() const = 0;

    // --- connecting ---------------------------------------------------------
    /// Makes the driver known to Qt SQL (the module's own driver is registered, not a plugin).
    virtual void makeAvailable() const {}
    /// What is wrong with a database name before any connection is tried, or empty.
    virtual QString databaseNameProblem(const QString &) const { return QString(); }
    /// Where and how `db` connects: host, port, database name and the driver's options.
    virtual void configure(QSqlDatabase &db, const ConnectSettings &settings) const = 0;
    /// Before the driver's own connect, which nothing can interrupt: a wait
    /// for the server that a stop request ends. Throws DbError when stopped
    /// or out of time; a refusal is left for the driver to explain.
    virtual void reachServer(const QSqlDatabase &, const ConnectSettings &) const {}
    /// Once `db` is open: the server's notices routed, and the watch of its
    /// waits (none when the client cannot be interrupted).
    virtual std::unique_ptr<ServerWaitWatch> sessionOpened(const QSqlDatabase &db, int serverWaitSeconds) const;

    // --- reading rows ---------------------------------------------------------
    /// Takes the columns of a streamed result as the driver describes them
    /// and answers the field types that its rows are delivered in.
    using DescribeColumns = std::function<std::vector<FieldType>(const std::vector<QSqlField> &columns)>;
    /// A forward-only result read straight from the client library, without
    /// QSqlQuery's cost per value; null, with nothing sent, where the client
    /// has no such path or the statement's columns need the Qt path.
    /// `parameters` are bound to `parsed.names` in order; `describe` is called
    /// once the statement was sent. The source ties up the connection until
    /// its last row. Throws DbError.
    virtual std::unique_ptr<RowSource> streamedRows(DbConnection &connection, const QString &sql, const ParsedSql &parsed,
                                                    const QVector<const DbParam *> &parameters,
                                                    const DescribeColumns &describe) const;
    /// The current row's bytes of `column` as the driver holds them (a
    /// NUMBER's digits, a text's UTF-8), where the driver lends them for a
    /// result read at high precision; null when it does not.
    using CurrentText = bool (*)(const QSqlResult *result, int column, QByteArrayView *text, bool *number);
    virtual CurrentText currentText() const { return nullptr; }

    // --- the session's statements ----------------------------------------------
    /// Enables the password-protected `role` on the connection's session,
    /// without the password ever reaching a trace or a statement log where
    /// the database lets it be bound. Throws DbError with the database's
    /// text when the role is refused.
    virtual void enableRole(DbConnection &connection, const QString &role, const QString &password) const;
    /// Takes, without waiting, the lock that lets one run at a time write
    /// `company`'s files (across sessions and machines), held by the session
    /// until released: false when another session holds it.
    virtual bool tryTakeRunLock(DbConnection &connection, int company) const;
    /// Gives back what tryTakeRunLock() took.
    void releaseRunLock(DbConnection &connection, int company) const;

protected:
    /// The connection's Qt SQL session, for what only the client library offers.
    static QSqlDatabase database(const DbConnection &connection) { return connection.database(); }
};
