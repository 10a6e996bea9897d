#include "OracleSqlResult.h"

#include "OracleErrors.h"
#include "OracleSqlDriver.h"
#include "OracleValues.h"

#include <QHash>
#include <QSqlField>

#include <algorithm>

namespace {

constexpr quint64 kFetchBufferBytes = 4u << 20;
constexpr quint32 kMostRowsPerFetch = 1000;
constexpr quint32 kFewestRowsPerFetch = 16;
// What a long column (CLOB, LONG) costs a row: ODPI hands the client its
// value in chunks of 64 KiB, the first one allocated for every row fetched.
constexpr quint32 kLargeObjectBytes = 65536;

} // namespace

OracleSqlResult::OracleSqlResult(const OracleSqlDriver *driver)
    : QSqlResult(driver)
    , m_driver(driver)
{
}

OracleSqlResult::~OracleSqlResult()
{
    releaseStatement();
}

QVariant OracleSqlResult::handle() const
{
    return QVariant::fromValue(static_cast<void *>(m_stmt));
}

quint32 OracleSqlResult::fetchArraySize(quint64 rowBytes)
{
    const quint64 rows = kFetchBufferBytes / std::max<quint64>(rowBytes, 1);
    return quint32(std::clamp<quint64>(rows, kFewestRowsPerFetch, kMostRowsPerFetch));
}

void OracleSqlResult::releaseStatement()
{
    m_columnData.clear();
    if (m_stmt) {
        dpiStmt_release(m_stmt);
        m_stmt = nullptr;
    }
    m_record.clear();
    m_oracleTypes.clear();
    m_columnData.clear();
    m_rowsAffected = -1;
}

bool OracleSqlResult::fail(const QString &doing, QSqlError::ErrorType type)
{
    setLastError(OracleErrors::lastError(m_driver->context(), doing, type));
    setActive(false);
    return false;
}

bool OracleSqlResult::reset(const QString &query)
{
    clear(); // a statement run as it is binds nothing left from an earlier one
    return prepare(query) && exec();
}

bool OracleSqlResult::prepare(const QString &query)
{
    setQuery(query);
    return prepareStatement();
}

bool OracleSqlResult::prepareStatement()
{
    releaseStatement();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (!m_driver->connection()) {
        setLastError(QSqlError(QStringLiteral("A conexão com o Oracle não está aberta."), QString(), QSqlError::ConnectionError));
        return false;
    }
    const QByteArray text = lastQuery().toUtf8();
    if (dpiConn_prepareStmt(m_driver->connection(), 0, text.constData(), quint32(text.size()), nullptr, 0, &m_stmt) != DPI_SUCCESS) {
        m_stmt = nullptr;
        return fail(QStringLiteral("Não foi possível preparar o comando"), QSqlError::StatementError);
    }
    return true;
}

bool OracleSqlResult::bindParameters()
{
    // Each distinct name once: Oracle binds every place the name appears.
    QHash<QString, int> seen;
    for (int i = 0; i < boundValueCount(); ++i) {
        QString name = boundValueName(i);
        if (name.startsWith(QLatin1Char(':')))
            name.remove(0, 1);
        if (name.isEmpty() || seen.contains(name.toUpper()))
            continue;
        seen.insert(name.toUpper(), i);
        const OracleValues::Bind b = OracleValues::bindOf(boundValue(i));
        dpiVar *var = nullptr;
        dpiData *data = nullptr;
        const quint32 size = b.nativeType == DPI_NATIVE_TYPE_BYTES ? quint32(std::max<qsizetype>(b.bytes.size(), 1)) : 0;
        if (dpiConn_newVar(m_driver->connection(), b.oracleType, b.nativeType, 1, size, 1, 0, nullptr, &var, &data) != DPI_SUCCESS)
            return fail(QStringLiteral("Não foi possível enviar o valor de um parâmetro"), QSqlError::StatementError);
        data->isNull = b.isNull ? 1 : 0;
        int status = DPI_SUCCESS;
        if (!b.isNull) {
            if (b.nativeType == DPI_NATIVE_TYPE_BYTES)
                status = dpiVar_setFromBytes(var, 0, b.bytes.constData(), quint32(b.bytes.size()));
            else
                data->value = b.value;
        }
        const QByteArray n = name.toUtf8();
        if (status == DPI_SUCCESS)
            status = dpiStmt_bindByName(m_stmt, n.constData(), quint32(n.size()), var);
        // Read before the release: every call into ODPI clears the thread's error.
        const QSqlError error = status == DPI_SUCCESS ? QSqlError()
                                                      : OracleErrors::lastError(m_driver->context(),
                                                                                QStringLiteral("Não foi possível enviar o valor de um parâmetro"),
                                                                                QSqlError::StatementError);
        dpiVar_release(var); // the statement keeps its own reference
        if (status != DPI_SUCCESS) {
            setLastError(error);
            setActive(false);
            return false;
        }
    }
    return true;
}

bool OracleSqlResult::exec()
{
    // After finish() the statement is prepared again: its values stay bound.
    if (!m_stmt && (lastQuery().isEmpty() || !prepareStatement()))
        return false;
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    m_record.clear();
    m_oracleTypes.clear();
    m_columnData.clear();
    if (!bindParameters())
        return false;
    dpiStmtInfo info{};
    if (dpiStmt_getInfo(m_stmt, &info) != DPI_SUCCESS)
        return fail(QStringLiteral("Não foi possível executar o comando"), QSqlError::StatementError);
    // Outside a transaction a change commits with its own call, as auto-commit does.
    const dpiExecMode mode = (!info.isQuery && !m_driver->inTransaction()) ? DPI_MODE_EXEC_COMMIT_ON_SUCCESS : DPI_MODE_EXEC_DEFAULT;
    quint32 columns = 0;
    if (dpiStmt_execute(m_stmt, mode, &columns) != DPI_SUCCESS)
        return fail(QStringLiteral("Não foi possível executar o comando"), QSqlError::StatementError);
    setSelect(info.isQuery != 0);
    if (info.isQuery) {
        if (!describeColumns(columns))
            return false;
        m_rowsAffected = 0;
    } else {
        uint64_t count = 0;
        m_rowsAffected = dpiStmt_getRowCount(m_stmt, &count) == DPI_SUCCESS ? qint64(count) : -1;
    }
    setActive(true);
    return true;
}

bool OracleSqlResult::describeColumns(quint32 count)
{
    // ODPI allocates each defined column at the statement's array size of the
    // moment and refuses a larger one afterwards: the size is set first.
    std::vector<OracleValues::Fetch> fetches;
    fetches.reserve(count);
    quint64 rowBytes = 0;
    for (quint32 i = 1; i <= count; ++i) {
        dpiQueryInfo info{};
        if (dpiStmt_getQueryInfo(m_stmt, i, &info) != DPI_SUCCESS)
            return fail(QStringLiteral("Não foi possível ler o resultado"), QSqlError::StatementError);
        m_record.append(OracleValues::describe(QString::fromUtf8(info.name, int(info.nameLength)), info.typeInfo, info.nullOk != 0));
        const OracleValues::Fetch fetch = OracleValues::fetchAs(info.typeInfo);
        fetches.push_back(fetch);
        m_oracleTypes.push_back(fetch.oracleType);
        const bool large = fetch.oracleType == DPI_ORACLE_TYPE_LONG_VARCHAR || fetch.oracleType == DPI_ORACLE_TYPE_LONG_RAW;
        rowBytes += large ? kLargeObjectBytes : std::max<quint32>(info.typeInfo.clientSizeInBytes, 22);
    }
    m_columnData.assign(count, {nullptr, 0});
    if (dpiStmt_setFetchArraySize(m_stmt, fetchArraySize(rowBytes)) != DPI_SUCCESS)
        return fail(QStringLiteral("Não foi possível ler o resultado"), QSqlError::StatementError);
    for (quint32 i = 1; i <= count; ++i) {
        const OracleValues::Fetch &fetch = fetches[i - 1];
        if (!fetch.defineOwn)
            continue;
        const quint32 size = fetch.oracleType == DPI_ORACLE_TYPE_VARCHAR ? 4000 : 0;
        if (dpiStmt_defineValue(m_stmt, i, fetch.oracleType, fetch.nativeType, size, 1, nullptr) != DPI_SUCCESS)
            return fail(QStringLiteral("Não foi possível ler o resultado"), QSqlError::StatementError);
    }
    return true;
}

bool OracleSqlResult::fetch(int row)
{
    // Forward only: the next row, or the current one again.
    if (row == at())
        return at() >= 0;
    if (row == at() + 1)
        return fetchNext();
    return false;
}

bool OracleSqlResult::fetchFirst()
{
    return at() == QSql::BeforeFirstRow ? fetchNext() : at() == 0;
}

bool OracleSqlResult::fetchLast()
{
    return false;
}

bool OracleSqlResult::fetchNext()
{
    if (!m_stmt || !isSelect() || at() == QSql::AfterLastRow)
        return false;
    int found = 0;
    uint32_t index = 0;
    if (dpiStmt_fetch(m_stmt, &found, &index) != DPI_SUCCESS) {
        setLastError(OracleErrors::lastError(m_driver->context(), QStringLiteral("Não foi possível ler o registro"),
                                             QSqlError::StatementError));
        setAt(QSql::AfterLastRow);
        return false;
    }
    if (!found) {
        setAt(QSql::AfterLastRow);
        return false;
    }
    m_bufferRow = index;
    setAt(at() < 0 ? 0 : at() + 1);
    return true;
}

const dpiData *OracleSqlResult::value(int column, dpiNativeTypeNum *nativeType)
{
    if (!m_stmt || column < 0 || column >= int(m_columnData.size()) || at() < 0)
        return nullptr;
    // ODPI keeps a column's fetched rows in one array of dpiData for as long
    // as the executed statement lives, the current row at the index
    // dpiStmt_fetch gives; dpiStmt_getQueryValue hands out the element at
    // that index (dpiStmt.c). One public call per column and execute, then,
    // instead of one per value with its checks and its error-handle lock.
    auto &[rows, type] = m_columnData[size_t(column)];
    if (!rows) {
        dpiData *current = nullptr;
        if (dpiStmt_getQueryValue(m_stmt, quint32(column + 1), &type, &current) != DPI_SUCCESS)
            return nullptr;
        rows = current - m_bufferRow;
    }
    *nativeType = type;
    return rows + m_bufferRow;
}

bool OracleSqlResult::currentText(int column, QByteArrayView *text, bool *number)
{
    dpiNativeTypeNum nativeType = 0;
    const dpiData *d = value(column, &nativeType);
    if (!d || d->isNull || nativeType != DPI_NATIVE_TYPE_BYTES)
        return false;
    switch (m_oracleTypes[size_t(column)]) {
    case DPI_ORACLE_TYPE_NUMBER:
        *number = true;
        break;
    case DPI_ORACLE_TYPE_VARCHAR:
    case DPI_ORACLE_TYPE_NVARCHAR:
    case DPI_ORACLE_TYPE_CHAR:
    case DPI_ORACLE_TYPE_NCHAR:
    case DPI_ORACLE_TYPE_LONG_VARCHAR:
    case DPI_ORACLE_TYPE_CLOB:
    case DPI_ORACLE_TYPE_NCLOB:
        *number = false;
        break;
    default:
        return false;
    }
    *text = QByteArrayView(d->value.asBytes.ptr, qsizetype(d->value.asBytes.length));
    return true;
}

QVariant OracleSqlResult::data(int column)
{
    dpiNativeTypeNum nativeType = 0;
    const dpiData *d = value(column, &nativeType);
    if (!d)
        return QVariant();
    return OracleValues::toVariant(*d, nativeType, m_oracleTypes[size_t(column)], numericalPrecisionPolicy());
}

bool OracleSqlResult::isNull(int column)
{
    dpiNativeTypeNum nativeType = 0;
    const dpiData *d = value(column, &nativeType);
    return !d || d->isNull;
}

void OracleSqlResult::detachFromResultSet()
{
    // The open cursor goes with the statement; the session stays, and the
    // next exec() prepares the text again.
    releaseStatement();
}
