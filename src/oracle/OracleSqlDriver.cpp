#include "OracleSqlDriver.h"

#include "OracleConnectString.h"
#include "OracleErrors.h"
#include "OracleSqlResult.h"
#include "OracleStatementCheck.h"

#include "Dpi.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

struct Options
{
    quint32 callTimeoutMs = 0;
    int connectTimeoutSeconds = 0;
    QString problem;
};

Options parseOptions(const QString &text)
{
    Options o;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        const QString value = item.section(QLatin1Char('='), 1).trimmed();
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok || number < 0 || number > 86400000) {
            o.problem = QStringLiteral("Opção de conexão Oracle inválida: '%1'.").arg(item);
            return o;
        }
        if (name == QLatin1String("CALL_TIMEOUT"))
            o.callTimeoutMs = quint32(number);
        else if (name == QLatin1String("CONNECT_TIMEOUT"))
            o.connectTimeoutSeconds = int(number);
        else {
            o.problem = QStringLiteral("Opção de conexão Oracle desconhecida: '%1'.").arg(name);
            return o;
        }
    }
    return o;
}

// An owner and a table of the module's own names ("telka_fis.empresa"),
// never a user's text: anything else is refused before it reaches SQL.
bool splitTableName(const QString &tableName, QString *owner, QString *table)
{
    static const QRegularExpression name(QStringLiteral("^(?:([A-Za-z][A-Za-z0-9_$#]*)\\.)?([A-Za-z][A-Za-z0-9_$#]*)$"));
    const QRegularExpressionMatch m = name.match(tableName);
    if (!m.hasMatch())
        return false;
    *owner = m.captured(1).toUpper();
    *table = m.captured(2).toUpper();
    return true;
}

} // namespace

OracleSqlDriver::OracleSqlDriver(QObject *parent)
    : QSqlDriver(parent)
{
}

OracleSqlDriver::~OracleSqlDriver()
{
    close();
}

bool OracleSqlDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case NamedPlaceholders:
    case BLOB:
    case Unicode:
    case LowPrecisionNumbers:
    case FinishQuery:
        return true;
    default:
        return false;
    }
}

bool OracleSqlDriver::open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
                           const QString &options)
{
    if (isOpen())
        close();
    const Options o = parseOptions(options);
    if (!o.problem.isEmpty()) {
        setLastError(QSqlError(o.problem, QString(), QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    QString problem;
    m_context = OracleClient::context(&problem);
    if (!m_context) {
        setLastError(QSqlError(problem, QString(), QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    // A host given apart makes an Easy Connect string; otherwise the name is
    // the ERP's own: a TNS alias, an Easy Connect string or a descriptor.
    QString target = db;
    if (!host.isEmpty())
        target = port > 0 ? QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(db) : QStringLiteral("%1/%2").arg(host, db);
    const OracleClient::Version client = OracleClient::version();
    target = OracleConnectString::withConnectTimeout(target, o.connectTimeoutSeconds, client.numbers[0], client.numbers[1]);

    dpiCommonCreateParams common{};
    dpiConnCreateParams create{};
    dpiContext_initCommonCreateParams(m_context, &common);
    dpiContext_initConnCreateParams(m_context, &create);
    common.createMode = DPI_MODE_CREATE_THREADED; // a watch may break a call from its own thread
    common.encoding = "UTF-8";
    common.nencoding = "UTF-8";
    static const char driverName[] = "NeoGrid Reridedi";
    common.driverName = driverName;
    common.driverNameLength = sizeof driverName - 1;

    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    const QByteArray t = target.toUtf8();
    if (dpiConn_create(m_context, u.constData(), quint32(u.size()), p.constData(), quint32(p.size()), t.constData(),
                       quint32(t.size()), &common, &create, &m_connection) != DPI_SUCCESS) {
        m_connection = nullptr;
        setLastError(OracleErrors::lastError(m_context, QStringLiteral("Não foi possível conectar"), QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    // The call timeout needs client 18; older clients rely on sqlnet.ora.
    if (o.callTimeoutMs > 0 && client.atLeast(18, 1) && dpiConn_setCallTimeout(m_connection, o.callTimeoutMs) != DPI_SUCCESS) {
        const QSqlError error = OracleErrors::lastError(m_context, QStringLiteral("Não foi possível conectar"), QSqlError::ConnectionError);
        close();
        setLastError(error);
        setOpenError(true);
        return false;
    }
    m_inTransaction = false;
    setOpen(true);
    setOpenError(false);
    return true;
}

void OracleSqlDriver::close()
{
    if (m_connection) {
        // An open transaction ends as Oracle ends it for a closed session: rolled back.
        dpiConn_close(m_connection, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0);
        dpiConn_release(m_connection);
        m_connection = nullptr;
    }
    m_inTransaction = false;
    if (isOpen())
        setOpen(false);
    setOpenError(false);
}

QSqlResult *OracleSqlDriver::createResult() const
{
    return new OracleSqlResult(this);
}

QVariant OracleSqlDriver::handle() const
{
    return QVariant::fromValue(static_cast<void *>(m_connection));
}

bool OracleSqlDriver::beginTransaction()
{
    if (!m_connection)
        return false;
    // Oracle opens a transaction with its first change; the driver only stops committing by itself.
    m_inTransaction = true;
    return true;
}

bool OracleSqlDriver::commitTransaction()
{
    return endTransaction(true);
}

bool OracleSqlDriver::rollbackTransaction()
{
    return endTransaction(false);
}

bool OracleSqlDriver::endTransaction(bool commit)
{
    if (!m_connection)
        return false;
    m_inTransaction = false;
    const int status = commit ? dpiConn_commit(m_connection) : dpiConn_rollback(m_connection);
    if (status != DPI_SUCCESS) {
        setLastError(OracleErrors::lastError(m_context,
                                             commit ? QStringLiteral("Não foi possível confirmar a transação")
                                                    : QStringLiteral("Não foi possível desfazer a transação"),
                                             QSqlError::TransactionError));
        return false;
    }
    return true;
}

QSqlRecord OracleSqlDriver::record(const QString &tableName) const
{
    QString owner;
    QString table;
    if (!m_connection || !splitTableName(tableName, &owner, &table))
        return QSqlRecord();
    // Oracle describes the table's columns, their types and NOT NULL, without running anything.
    const auto described = OracleStatementCheck::describe(
        m_connection, QStringLiteral("SELECT * FROM %1").arg(owner.isEmpty() ? table : owner + QLatin1Char('.') + table));
    QSqlRecord record;
    if (!described.error.isEmpty())
        return record;
    for (QSqlField field : described.columns) {
        field.setTableName(tableName);
        record.append(field);
    }
    return record;
}

QSqlIndex OracleSqlDriver::primaryIndex(const QString &tableName) const
{
    QString owner;
    QString table;
    QSqlIndex index(tableName);
    if (!m_connection || !splitTableName(tableName, &owner, &table))
        return index;
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT cc.column_name, c.constraint_name"
                             "  FROM all_constraints c, all_cons_columns cc"
                             " WHERE c.constraint_type = 'P'"
                             "   AND c.owner = NVL(:owner, SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA'))"
                             "   AND c.table_name = :table_name"
                             "   AND cc.owner = c.owner AND cc.constraint_name = c.constraint_name"
                             " ORDER BY cc.position"));
    q.bindValue(QStringLiteral(":owner"), owner.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(owner));
    q.bindValue(QStringLiteral(":table_name"), table);
    if (!q.exec())
        return index;
    const QSqlRecord columns = record(tableName);
    while (q.next()) {
        const QString column = q.value(0).toString();
        index.setName(q.value(1).toString());
        const QSqlField field = columns.field(column);
        index.append(field.isValid() ? field : QSqlField(column));
    }
    return index;
}
