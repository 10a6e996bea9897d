#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

class DbQuery;
class DriverKind;
class ServerWaitWatch;
class SqlDialect;

// One database connection: driver, database, user, password and extra named
// parameters ("DEFAULT COMPANY"), an after-connect hook that prepares every
// session before the opening returns, and explicit transactions. Outside a
// transaction every statement commits by itself.
//
// Errors are thrown as DbError with the driver's or the database's message.
// Use from one thread only: the thread that created it.
class DbConnection : public QObject
{
    Q_OBJECT
public:
    explicit DbConnection(QObject *parent = nullptr);
    ~DbConnection() override;

    // --- parameters (take effect at the next opening) -------------------------
    void setDriverName(const QString &driver);
    QString driverName() const { return m_driver; }
    /// The database; for the PostgreSQL stand-in also a URI such as postgresql://127.0.0.1:5433/telka.
    void setDatabaseName(const QString &name);
    QString databaseName() const { return m_database; }
    void setUserName(const QString &name);
    QString userName() const { return m_user; }
    void setPassword(const QString &password);
    /// The longest wait, in seconds, for the server while connecting (0: the driver's own).
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int connectTimeout() const { return m_connectTimeout; }

    // How long a session of this connection waits, so that nothing waits for
    // ever: for a lock another session holds, for one statement, and for a
    // server or network that stopped answering (0: no limit of the module's).
    struct WaitLimits
    {
        int lockSeconds = 0;
        int statementSeconds = 0;
        int deadPeerSeconds = 0;
    };
    void setWaitLimits(const WaitLimits &limits) { m_waitLimits = limits; }
    WaitLimits waitLimits() const { return m_waitLimits; }

    /// An extra named parameter, kept with the connection's parameters; names ignore letter case.
    void setParam(const QString &name, const QString &value);
    void removeParam(const QString &name);
    std::optional<QString> param(const QString &name) const;

    /// Copies driver, database, user, password, extra parameters, the waits'
    /// limits and the way of reading rows of `other`.
    void copyParametersFrom(const DbConnection &other);

    /// Runs at every opening before the driver connects (to adjust the parameters).
    void setBeforeConnect(std::function<void(DbConnection &)> hook);
    /// Runs after every successful opening, before open() returns; an error
    /// it throws closes the connection again and leaves open().
    void setAfterConnect(std::function<void(DbConnection &)> hook);

    /// Receives the text of every statement sent on this connection (never
    /// the values bound to it), for tests and diagnostics.
    void setStatementTrace(std::function<void(const QString &)> trace);
    void trace(const QString &statement) const;
    /// What the trace shows in place of a statement that carries a secret.
    static QString withheldStatement() { return QStringLiteral("<statement withheld>"); }

    /// What is wrong with a database name before any connection is tried
    /// (a libpq URI whose host or port cannot be read, which libpq would
    /// replace by its defaults or PGHOST and PGPORT); empty when nothing is.
    static QString databaseNameProblem(const QString &driver, const QString &database);

    // --- state ---------------------------------------------------------------
    /// Opens the connection and runs the after-connect hook; does nothing when
    /// open. A lost session is opened again with a bounded back-off (the
    /// connect limit, else kReopenSeconds) while the server refuses it.
    void open();
    static constexpr int kReopenSeconds = 15;
    /// Closes every query on the connection, then the connection.
    void close();
    bool isOpen() const;
    /// Makes sure the session still answers: a session lost meanwhile (a
    /// server restart, a killed session while the connection idled) is
    /// closed and opened again, with its set-up. Throws when it cannot be.
    void reopenIfLost();
    /// Counts the sessions this connection has opened: what a session holds
    /// (its locks) is gone once the number has changed.
    quint64 sessionNumber() const { return m_sessionNumber; }
    /// Runs `call`, a call into the driver that waits for the server, under
    /// the session's watch (see ServerWaitWatch): a wait past the limit ends
    /// in an error that says the server stopped answering.
    template <typename Call>
    decltype(auto) waitForServer(Call &&call) const
    {
        const WaitMark mark(*this);
        try {
            return call();
        } catch (const std::exception &) {
            throwIfStalled();
            throw;
        }
    }
    /// Throws the error that says the server stopped answering when the
    /// session's watch gave it up (a call's failure is that, whatever the driver said).
    void throwIfStalled() const;
    /// The longest single wait for the server before the session is given
    /// up (0: none): the statement limit plus the dead-peer limit, so that
    /// the server's own statement timeout always comes first.
    int serverWaitSeconds() const;
    /// While one lives, a stop request of the process neither cancels what
    /// the connection waits on nor ends its connecting: what must still be
    /// written after a stop (a run's history rows) goes through.
    class StopShield
    {
    public:
        explicit StopShield(DbConnection &connection);
        ~StopShield();
        StopShield(const StopShield &) = delete;
        StopShield &operator=(const StopShield &) = delete;

    private:
        DbConnection &m_connection;
    };
    /// True when the parameters differ from those of the current opening.
    bool parametersChangedSinceOpen() const { return isOpen() && signature() != m_openedWith; }

    // --- transactions ----------------------------------------------------------
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    /// The driver's own handle of the open session (Qt's QSqlDriver::handle()),
    /// for what only the client library offers; invalid when closed.
    QVariant driverHandle() const;

    /// The SQL dialect of the driver; throws DbError for an unsupported driver.
    const SqlDialect &dialect() const;
    /// What differs by the driver: chosen from the driver's name; throws
    /// DbError for a driver the module does not speak.
    const DriverKind &kind() const;

    /// Whether unidirectional queries read their rows straight from the
    /// client library where the driver's kind can (the stand-in's libpq; on
    /// by default) rather than through QSqlQuery.
    bool streamsThroughClient() const { return m_streamsThroughClient; }
    void setStreamsThroughClient(bool on) { m_streamsThroughClient = on; }

private:
    struct WaitMark
    {
        explicit WaitMark(const DbConnection &connection);
        ~WaitMark();
        ServerWaitWatch *watch;
    };

    // The back-channel of the connection's queries.
    friend class DbQuery;
    friend class DriverKind; // lends the session to the drivers' kinds
    QSqlDatabase database() const;
    void attach(DbQuery *query);
    void detach(DbQuery *query);
    /// The query whose forward-only result is being read, if the driver ties the connection to it.
    DbQuery *streamingQuery() const { return m_streaming; }
    void setStreamingQuery(DbQuery *query) { m_streaming = query; }
    /// Throws when another statement would discard the rows of a streaming query.
    void checkFreeFor(const DbQuery *query) const;
    /// Commits or rolls back (`end`) the open transaction.
    void endTransaction(bool (QSqlDatabase::*end)());

    /// Keeps a statement that failed inside a transaction until the transaction
    /// ends: the driver frees a prepared statement when its query object goes,
    /// which the aborted transaction would refuse.
    void parkStatement(std::unique_ptr<QSqlQuery> statement);

    /// Column names and NOT NULL flags of a table, read once per connection.
    struct TableInfo
    {
        QMap<QString, bool> notNullByUpperName;
        QStringList primaryKey;
    };
    const TableInfo &tableInfo(const QString &table);

    void openSession(); // one attempt: open() without its back-off
    /// Everything that decides where and as whom the connection connects.
    QStringList signature() const;
    /// The error of a trivial statement on the session: invalid while it answers.
    QSqlError sessionError() const;

    QString m_connectionName;
    QString m_driver;
    QString m_database;
    QString m_user;
    QString m_password;
    QMap<QString, QPair<QString, QString>> m_params; // upper-case name -> (name as given, value)
    std::function<void(DbConnection &)> m_beforeConnect;
    std::function<void(DbConnection &)> m_afterConnect;
    std::function<void(const QString &)> m_trace;
    bool m_inTransaction = false;
    int m_connectTimeout = 0;
    WaitLimits m_waitLimits;
    quint64 m_sessionNumber = 0;
    QStringList m_openedWith;
    QSet<DbQuery *> m_queries;
    DbQuery *m_streaming = nullptr;
    bool m_streamsThroughClient = true;
    QMap<QString, TableInfo> m_tables;
    std::vector<std::unique_ptr<QSqlQuery>> m_parked;
    std::unique_ptr<ServerWaitWatch> m_watch; // while a session that can be watched is open
    int m_stopShields = 0;
};
