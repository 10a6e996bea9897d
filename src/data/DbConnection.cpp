#include "DbConnection.h"

#include "DbError.h"
#include "DbQuery.h"
#include "DriverKind.h"
#include "DriverWording.h"
#include "ServerWaitWatch.h"
#include "SqlDialect.h"
#include "StopRequest.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>

namespace {

// A failed connection that took longer than this was no refusal of a
// restarting server (which answers at once) but a wait that hit a limit.
constexpr qint64 kRefusalMilliseconds = 1000;

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("neogrid-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}


} // namespace

DbConnection::DbConnection(QObject *parent)
    : QObject(parent)
    , m_connectionName(nextConnectionName())
{
}

DbConnection::~DbConnection()
{
    close();
    m_parked.clear();
    m_queries.clear(); // close() closed them; their pointers to this connection clear themselves
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

void DbConnection::setDriverName(const QString &driver) { m_driver = driver; }
void DbConnection::setDatabaseName(const QString &name) { m_database = name; }
void DbConnection::setUserName(const QString &name) { m_user = name; }
void DbConnection::setPassword(const QString &password) { m_password = password; }

void DbConnection::setParam(const QString &name, const QString &value)
{
    m_params.insert(name.toUpper(), {name, value});
}

void DbConnection::removeParam(const QString &name)
{
    m_params.remove(name.toUpper());
}

std::optional<QString> DbConnection::param(const QString &name) const
{
    const auto it = m_params.constFind(name.toUpper());
    if (it == m_params.constEnd())
        return std::nullopt;
    return it->second;
}

void DbConnection::copyParametersFrom(const DbConnection &other)
{
    m_driver = other.m_driver;
    m_database = other.m_database;
    m_user = other.m_user;
    m_password = other.m_password;
    m_params = other.m_params;
    m_connectTimeout = other.m_connectTimeout;
    m_waitLimits = other.m_waitLimits;
    m_streamsThroughClient = other.m_streamsThroughClient;
}

void DbConnection::setBeforeConnect(std::function<void(DbConnection &)> hook)
{
    m_beforeConnect = std::move(hook);
}

void DbConnection::setAfterConnect(std::function<void(DbConnection &)> hook)
{
    m_afterConnect = std::move(hook);
}

void DbConnection::setStatementTrace(std::function<void(const QString &)> trace)
{
    m_trace = std::move(trace);
}

void DbConnection::trace(const QString &statement) const
{
    if (m_trace)
        m_trace(statement);
}

const DriverKind &DbConnection::kind() const
{
    return DriverKind::named(m_driver);
}

const SqlDialect &DbConnection::dialect() const
{
    return kind().dialect();
}

QString DbConnection::databaseNameProblem(const QString &driver, const QString &database)
{
    try {
        return DriverKind::named(driver).databaseNameProblem(database);
    } catch (const DbError &) {
        return QString(); // a driver the module does not speak is refused when the connection opens
    }
}

void DbConnection::open()
{
    if (isOpen())
        return;
    // First sessions fail at once (a login, the tool's start). A session of
    // these parameters that was open and was lost (a server restarting
    // refuses connections for a moment) is opened again with a bounded
    // back-off, within the connect limit, before anything that needs it
    // fails: a company, a history row. A stop ends the waiting at once.
    if (m_sessionNumber == 0 || signature() != m_openedWith) {
        openSession();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    const qint64 limit = 1000LL * (m_connectTimeout > 0 ? m_connectTimeout : kReopenSeconds);
    for (int pause = 100;; pause = std::min(2 * pause, 2000)) {
        QElapsedTimer attempt;
        attempt.start();
        try {
            openSession();
            return;
        } catch (const DbError &) {
            // Only a refusal at once is waited out: a server that takes the
            // connection and then does not answer has had its limits already.
            if (StopRequest::requested() || attempt.elapsed() > kRefusalMilliseconds || waited.elapsed() + pause > limit)
                throw;
        }
        for (int slept = 0; slept < pause && !StopRequest::requested(); slept += 50)
            QThread::msleep(50);
    }
}

void DbConnection::openSession()
{
    if (m_beforeConnect)
        m_beforeConnect(*this);
    // Nothing given must not mean the driver's own defaults (libpq's environment, for one).
    if (m_database.trimmed().isEmpty() || m_user.trimmed().isEmpty())
        throw DbError(QStringLiteral("O banco de dados ou o usuário da conexão não foi informado."));
    const QString addressProblem = databaseNameProblem(m_driver, m_database);
    if (!addressProblem.isEmpty())
        throw DbError(QStringLiteral("Não foi possível conectar: %1.").arg(addressProblem));
    const DriverKind &driver = kind(); // refuses unsupported drivers before anything else
    driver.makeAvailable();
    if (!QSqlDatabase::isDriverAvailable(m_driver)) {
        throw DbError(QStringLiteral("O driver de banco de dados %1 não está disponível (instalados: %2).")
                          .arg(m_driver, QSqlDatabase::drivers().join(QLatin1String(", "))));
    }
    if (QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).driverName() != m_driver) {
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false)
                                                               : QSqlDatabase::addDatabase(m_driver, m_connectionName);
    const DriverKind::ConnectSettings settings{m_database, m_connectTimeout, m_waitLimits, serverWaitSeconds()};
    driver.configure(db, settings);
    db.setUserName(m_user);
    db.setPassword(m_password);
    // The connection keeps the password; Qt's copy goes once the attempt is over.
    const auto forgetPassword = qScopeGuard([&db] { db.setPassword(QString()); });
    // Where the process can be asked to stop, the server is reached first by
    // a wait that a stop ends (unless the caller shields the connect).
    if (StopRequest::listening() && m_stopShields == 0)
        driver.reachServer(db, settings);
    if (!db.open()) {
        // The module's own sentence first, then what the database client said.
        const QSqlError failure = db.lastError();
        throw DbError(DriverWording::whyConnectionFailed(failure.nativeErrorCode(), failure.databaseText())
                      + DbError::fromSql(failure).message());
    }
    m_watch = driver.sessionOpened(db, serverWaitSeconds());
    if (m_watch)
        m_watch->setShieldedFromStops(m_stopShields > 0);
    m_openedWith = signature();
    ++m_sessionNumber;
    m_inTransaction = false;
    m_tables.clear();
    if (m_afterConnect) {
        try {
            m_afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

QStringList DbConnection::signature() const
{
    QStringList parts{m_driver, m_database, m_user, m_password, QString::number(m_connectTimeout),
                      QString::number(m_waitLimits.lockSeconds), QString::number(m_waitLimits.statementSeconds),
                      QString::number(m_waitLimits.deadPeerSeconds)};
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        parts << it.key() << it.value().second;
    return parts;
}

void DbConnection::close()
{
    for (DbQuery *query : std::as_const(m_queries))
        query->close();
    m_parked.clear();
    m_streaming = nullptr;
    m_inTransaction = false;
    m_watch.reset(); // before the session it watches goes
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QVariant DbConnection::driverHandle() const
{
    const QSqlDatabase db = database();
    return db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
}

QSqlDatabase DbConnection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

int DbConnection::serverWaitSeconds() const
{
    if (m_waitLimits.statementSeconds <= 0)
        return 0;
    const int margin = m_waitLimits.deadPeerSeconds > 0 ? m_waitLimits.deadPeerSeconds : 5;
    return m_waitLimits.statementSeconds + margin;
}

DbConnection::WaitMark::WaitMark(const DbConnection &connection)
    : watch(connection.m_watch.get())
{
    if (watch)
        watch->begin();
}

DbConnection::WaitMark::~WaitMark()
{
    if (watch)
        watch->end();
}

DbConnection::StopShield::StopShield(DbConnection &connection)
    : m_connection(connection)
{
    if (++m_connection.m_stopShields == 1 && m_connection.m_watch)
        m_connection.m_watch->setShieldedFromStops(true);
}

DbConnection::StopShield::~StopShield()
{
    if (--m_connection.m_stopShields == 0 && m_connection.m_watch)
        m_connection.m_watch->setShieldedFromStops(false);
}

void DbConnection::throwIfStalled() const
{
    if (m_watch && m_watch->stalled()) {
        throw DbError(QStringLiteral("Tempo de espera esgotado: o servidor não respondeu em %1 s (limites "
                                     "NEOGRID_STATEMENT_TIMEOUT e NEOGRID_DEAD_PEER_TIMEOUT somados); a conexão foi encerrada.")
                          .arg(m_watch->limitSeconds()));
    }
}

void DbConnection::startTransaction()
{
    open();
    checkFreeFor(nullptr);
    if (m_inTransaction)
        throw DbError(QStringLiteral("Já existe uma transação ativa."));
    QSqlDatabase db = database();
    waitForServer([&] {
        if (!db.transaction())
            throw DbError::fromSql(db.lastError());
    });
    m_inTransaction = true;
}

void DbConnection::commit()
{
    endTransaction(&QSqlDatabase::commit);
}

void DbConnection::rollback()
{
    endTransaction(&QSqlDatabase::rollback);
}

void DbConnection::endTransaction(bool (QSqlDatabase::*end)())
{
    if (!m_inTransaction)
        throw DbError(QStringLiteral("Nenhuma transação está ativa."));
    checkFreeFor(nullptr);
    QSqlDatabase db = database();
    m_inTransaction = false;
    waitForServer([&] {
        const bool ended = (db.*end)();
        m_parked.clear(); // the driver frees their statements on the server
        if (!ended)
            throw DbError::fromSql(db.lastError());
    });
}

void DbConnection::parkStatement(std::unique_ptr<QSqlQuery> statement)
{
    if (statement)
        m_parked.push_back(std::move(statement));
}

void DbConnection::attach(DbQuery *query)
{
    m_queries.insert(query);
}

void DbConnection::detach(DbQuery *query)
{
    m_queries.remove(query);
    if (m_streaming == query)
        m_streaming = nullptr;
}

void DbConnection::checkFreeFor(const DbQuery *query) const
{
    if (m_streaming && m_streaming != query) {
        throw DbError(QStringLiteral("A conexão está lendo os registros de outra consulta; "
                                     "feche essa consulta antes de executar outro comando."));
    }
}

QSqlError DbConnection::sessionError() const
{
    QSqlQuery probe(database());
    const bool answered = waitForServer([&] { return probe.exec(QStringLiteral("SELECT 1") + dialect().fromDual()); });
    if (answered)
        return QSqlError();
    // Qt's driver fails a statement on a session whose socket is gone without saying why.
    return probe.lastError().isValid() ? probe.lastError()
                                       : QSqlError(QStringLiteral("A sessão com o servidor foi perdida."), QString(),
                                                   QSqlError::ConnectionError);
}

void DbConnection::reopenIfLost()
{
    if (!isOpen()) {
        open();
        return;
    }
    checkFreeFor(nullptr);
    // A session whose wait the watch gave up on is not used again: an Oracle
    // client before 18 (no call timeout) keeps it after the break, and every
    // later error would read as that wait's.
    const bool givenUp = m_watch && m_watch->stalled();
    if (!givenUp && !sessionError().isValid())
        return;
    close();
    open(); // the session set-up runs again; a failure here is the real cause
}

const DbConnection::TableInfo &DbConnection::tableInfo(const QString &table)
{
    const QString key = table.toUpper();
    auto it = m_tables.find(key);
    if (it != m_tables.end())
        return *it;
    open();
    checkFreeFor(nullptr);
    QSqlDatabase db = database();
    const QSqlRecord record = waitForServer([&] { return db.record(table); });
    if (record.isEmpty()) {
        // Qt's driver answers a lost session with an empty record too: its
        // own error is the real cause then.
        throwIfStalled();
        const QSqlError lost = sessionError();
        if (lost.isValid())
            throw DbError::fromSql(lost);
        throw DbError(QStringLiteral("Tabela '%1' não encontrada ou sem colunas.").arg(table));
    }
    TableInfo info;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        info.notNullByUpperName.insert(f.name().toUpper(), f.requiredStatus() == QSqlField::Required);
    }
    const QSqlIndex pk = waitForServer([&] { return db.primaryIndex(table); });
    for (int i = 0; i < pk.count(); ++i)
        info.primaryKey.append(pk.fieldName(i));
    return *m_tables.insert(key, info);
}
