#pragma once

#include "DbConnection.h"

#include <QString>

#include <memory>

class QSqlDatabase;
class ServerWaitWatch;
class SqlDialect;

// What differs by database client, answered by one object per Qt SQL driver
// that a connection takes once, from the driver's name: the dialect, how a
// database name is read and the driver configured, a stoppable wait for the
// server before the driver's own connect, and what watches an open session.
// DriverKinds.cpp is the one place that knows the drivers' names.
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

    virtual ~DriverKind() = default;

    virtual QString name() const = 0;
    virtual const SqlDialect &dialect() const = 0;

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
};
