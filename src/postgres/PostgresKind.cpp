#include "PostgresKind.h"

#include "DbError.h"
#include "DbParams.h"
#include "DbQuery.h"
#include "DriverWording.h"
#include "LibpqConnectWait.h"
#include "LibpqHandle.h"
#include "LibpqNotices.h"
#include "LibpqRows.h"
#include "ParsedSql.h"
#include "PostgresDialect.h"
#include "PostgresRowStream.h"
#include "SecretStatement.h"
#include "ServerWaitWatch.h"
#include "Sockets.h"
#include "SqlDialect.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>
#include <QLocale>
#include <QUrlQuery>

#include <algorithm>

namespace {

// How often the PostgreSQL server checks that the client of a running
// statement is still there (PostgreSQL 14 and later).
constexpr int kClientCheckMilliseconds = 2000;

bool isUri(const QUrl &url)
{
    return url.scheme() == QLatin1String("postgresql") || url.scheme() == QLatin1String("postgres");
}

// A bound value's text for libpq, as QPSQL writes it into its EXECUTE;
// none for NULL.
std::optional<QByteArray> libpqText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return QByteArray(value.toBool() ? "true" : "false");
    default:
        return value.toString().toUtf8();
    }
}

} // namespace

const SqlDialect &PostgresKind::dialect() const
{
    return PostgresDialect::instance();
}

QString PostgresKind::databaseNameProblem(const QString &database) const
{
    const QUrl url(database);
    if (!isUri(url))
        return QString();
    // Qt's parser drops a part it cannot read, and libpq would then take its
    // default or the environment's (PGHOST, PGPORT): another server.
    // The address is never repeated: it may hold a password.
    if (!url.isValid())
        return QStringLiteral("endereço de banco de dados inválido: verifique o servidor (um nome, um endereço IPv4 ou um IPv6 entre"
                              " colchetes) e a porta (um número de 1 a 65535)");
    return QString();
}

void PostgresKind::configure(QSqlDatabase &db, const ConnectSettings &settings) const
{
    const QUrl url(settings.database);
    // The items of a libpq URI's query first: the module's limits after
    // them are the ones libpq keeps, so that no address can lift them.
    QString options;
    QString userServerOptions;
    if (isUri(url)) {
        // host, port and database from the URI; its query's items become
        // connection options ("host" there names a socket folder).
        QString host = url.host();
        for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            if (item.first == QLatin1String("host"))
                host = item.second;
            else if (item.first == QLatin1String("options"))
                userServerOptions = item.second;
            else if (item.first != QLatin1String("user") && item.first != QLatin1String("password"))
                options += connectOption(item.first, item.second) + QLatin1Char(';');
        }
        db.setHostName(host);
        db.setPort(url.port(-1));
        db.setDatabaseName(url.path().mid(1));
    } else {
        db.setDatabaseName(settings.database);
        db.setHostName(QString());
        db.setPort(-1);
    }
    // A bounded wait for the server: libpq's connect_timeout.
    if (settings.connectTimeout > 0)
        options += QStringLiteral("connect_timeout=%1;").arg(settings.connectTimeout);
    options += waitOptions(settings.waitLimits, userServerOptions);
    db.setConnectOptions(options);
}

void PostgresKind::reachServer(const QSqlDatabase &db, const ConnectSettings &settings) const
{
    switch (LibpqConnectWait::reach(connectString(db), settings.connectTimeout)) {
    case LibpqConnectWait::Outcome::Stopped:
        throw DbError(QStringLiteral("Conexão interrompida: o processo foi chamado a parar enquanto se conectava ao banco de dados."));
    case LibpqConnectWait::Outcome::TimedOut: {
        // As libpq says it when its own connect timeout runs out.
        const QSqlError failure(QStringLiteral("QPSQL: Unable to connect"), QStringLiteral("timeout expired"), QSqlError::ConnectionError);
        throw DbError(DriverWording::whyConnectionFailed(failure.nativeErrorCode(), failure.databaseText())
                      + DbError::fromSql(failure).message());
    }
    case LibpqConnectWait::Outcome::Reached:
    case LibpqConnectWait::Outcome::Failed:
        break; // the driver's connect says why it fails
    }
}

std::unique_ptr<ServerWaitWatch> PostgresKind::sessionOpened(const QSqlDatabase &db, int serverWaitSeconds) const
{
    pg_conn *session = libpqConnection(db);
    if (!session)
        return nullptr;
    routeServerNotices(session);
    // A cancel request stops the statement waited on; a session given up
    // has its socket shut, which ends any wait of libpq's at once.
    const int socket = PQsocket(session);
    std::shared_ptr<PGcancel> cancel(PQgetCancel(session), &PQfreeCancel);
    return std::make_unique<ServerWaitWatch>(
        [cancel] {
            char error[256];
            if (cancel)
                PQcancel(cancel.get(), error, int(sizeof error));
        },
        [socket] { interruptSocket(socket); }, serverWaitSeconds);
}

std::unique_ptr<RowSource> PostgresKind::streamedRows(DbConnection &connection, const QString &sql, const ParsedSql &parsed,
                                                      const QVector<const DbParam *> &parameters,
                                                      const DescribeColumns &describe) const
{
    pg_conn *session = libpqConnection(database(connection));
    if (!session)
        return nullptr;
    std::vector<PostgresRowStream::Parameter> values;
    for (const DbParam *param : parameters) {
        const ParamType type = param->type();
        values.push_back({libpqText(dialect().driverValue(type, param->value())),
                          type == ParamType::Float || type == ParamType::Decimal || type == ParamType::Date
                              || type == ParamType::DateTime});
    }
    std::unique_ptr<PostgresRowStream> rows =
        connection.waitForServer([&] { return PostgresRowStream::start(session, sql, parsed, values); });
    if (!rows)
        return nullptr;
    std::vector<FieldType> types = describe(rows->columns());
    return std::make_unique<LibpqRows>(connection, std::move(rows), std::move(types));
}

void PostgresKind::enableRole(DbConnection &connection, const QString &role, const QString &password) const
{
    // The stand-in checks the password in a routine that answers a refusal
    // as its result; the password travels as a value bound by libpq alone.
    pg_conn *session = libpqConnection(database(connection));
    if (!session)
        throw DbError(QStringLiteral("O papel %1 só é habilitado por uma conexão PostgreSQL que dê acesso à libpq.").arg(role));
    connection.trace(DbConnection::withheldStatement());
    const QString sql = dialect().enableRole(role, password);
    const ParsedSql parsed = ParsedSql::parse(sql);
    const QString refusal = connection.waitForServer(
        [&] { return SecretStatement::value(session, sql, parsed, {{QStringLiteral("role_password"), password}}, dialect()); });
    if (!refusal.isEmpty())
        throw DbError(refusal);
}

bool PostgresKind::tryTakeRunLock(DbConnection &connection, int company) const
{
    // The stand-in's statement answers 1 when it took the lock, 0 when another session holds it.
    DbQuery take(&connection);
    take.setSql({dialect().takeRunLock()});
    take.paramByName(QStringLiteral("empresa")).setFloat(company);
    take.open();
    return take.field(0).asInteger() == 1;
}

QString PostgresKind::waitOptions(const DbConnection::WaitLimits &limits, const QString &userServerOptions)
{
    // libpq's: TCP keepalives and a user timeout notice a peer that is gone;
    // the server's own limits (set for the session at its start) end a lock
    // wait or a statement.
    QString options;
    if (limits.deadPeerSeconds > 0) {
        const int idle = std::max(1, limits.deadPeerSeconds / 2);
        const int interval = std::max(1, limits.deadPeerSeconds / 6);
        options += QStringLiteral("keepalives=1;keepalives_idle=%1;keepalives_interval=%2;keepalives_count=3;tcp_user_timeout=%3;")
                       .arg(idle)
                       .arg(interval)
                       .arg(qint64(limits.deadPeerSeconds) * 1000);
    }
    // The server's settings the user gave come first: a later "-c" of the same name wins.
    QStringList server;
    if (!userServerOptions.trimmed().isEmpty())
        server << userServerOptions.trimmed();
    if (limits.lockSeconds > 0)
        server << QStringLiteral("-c lock_timeout=%1").arg(qint64(limits.lockSeconds) * 1000);
    if (limits.statementSeconds > 0)
        server << QStringLiteral("-c statement_timeout=%1").arg(qint64(limits.statementSeconds) * 1000);
    // The server looks for its client while a statement runs or waits: a
    // run killed outright leaves no session holding its company's lock.
    server << QStringLiteral("-c client_connection_check_interval=%1").arg(kClientCheckMilliseconds);
    if (!server.isEmpty())
        options += connectOption(QStringLiteral("options"), server.join(QLatin1Char(' '))) + QLatin1Char(';');
    return options;
}

QByteArray PostgresKind::connectString(const QSqlDatabase &db)
{
    // As Qt's QPSQL composes it from the same settings, so that both connects reach the same server.
    QString text;
    auto add = [&text](const char *key, const QString &value) {
        if (!value.isEmpty())
            text += QLatin1Char(' ') + QLatin1String(key) + QLatin1Char('=') + quotedConnectValue(value);
    };
    add("host", db.hostName());
    add("dbname", db.databaseName());
    add("user", db.userName());
    add("password", db.password());
    add("port", db.port() != -1 ? QString::number(db.port()) : QString());
    if (!db.connectOptions().isEmpty())
        text += QLatin1Char(' ') + QString(db.connectOptions()).replace(QLatin1Char(';'), QLatin1Char(' '));
    return text.toLocal8Bit();
}

QString PostgresKind::connectOption(const QString &key, const QString &value)
{
    // libpq's syntax: a plain keyword, the value in single quotes with \ and ' escaped.
    static const QRegularExpression keyword(QStringLiteral("^[a-z_]+$"));
    if (!keyword.match(key).hasMatch())
        throw DbError(QStringLiteral("'%1' não é uma opção de conexão.").arg(key));
    if (value.contains(QLatin1Char(';'))) // Qt's driver turns ';' into the separator of options
        throw DbError(QStringLiteral("A opção de conexão '%1' não pode conter ';'.").arg(key));
    return key + QLatin1Char('=') + quotedConnectValue(value);
}

QString PostgresKind::quotedConnectValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}
