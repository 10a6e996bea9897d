#include "PostgresRowStream.h"

#include "DbError.h"
#include "DriverWording.h"
#include "PostgresTypes.h"
#include "PostgresValue.h"
#include "PostgresDialect.h"

#include <libpq-fe.h>

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

ResultPtr owned(PGresult *result) { return ResultPtr(result, &PQclear); }

// QPSQL's wording: its own text, then the server's message and SQLSTATE.
DbError qpsqlError(const char *what, PGconn *connection, const PGresult *result)
{
    QString message = QString::fromUtf8(PQerrorMessage(connection));
    QString waited;
    if (result) {
        const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        message += QStringLiteral("(%1)").arg(QString::fromLatin1(state ? state : ""));
        waited = DriverWording::whyServerEndedStatement(QString::fromLatin1(state ? state : ""), message);
    }
    return DbError(waited + DriverWording::portuguese(QLatin1String("QPSQL: ") + QLatin1String(what)) + QLatin1String(": ")
                   + message.trimmed());
}

// The field QPSQL describes for a result column.
QSqlField describedField(const PGresult *description, int column)
{
    const unsigned oid = PQftype(description, column);
    QSqlField field(QString::fromUtf8(PQfname(description, column)));
    int length = PQfsize(description, column);
    int precision = PQfmod(description, column);
    constexpr int varlenaHeader = 4;
    if (oid == PgType::Numeric) {
        if (precision != -1) {
            length = precision >> 16;
            precision = (precision - varlenaHeader) & 0xffff;
        }
    } else if (length == -1 && precision >= varlenaHeader) {
        length = precision - varlenaHeader;
        precision = -1;
    }
    field.setLength(length);
    field.setPrecision(precision);
    field.setSqlType(int(oid));
    return field;
}

// The name of a parameter's type as the server inferred it, for a literal
// of that type; empty for a type that is bound instead.
const char *literalType(unsigned oid)
{
    switch (oid) {
    case PgType::Numeric: return "numeric";
    case PgType::Int2: return "int2";
    case PgType::Int4: return "int4";
    case PgType::Int8: return "int8";
    case PgType::Float4: return "float4";
    case PgType::Float8: return "float8";
    case PgType::Date: return "date";
    case PgType::Timestamp: return "timestamp";
    case PgType::TimestampTz: return "timestamptz";
    case PgType::Text: return "text";
    case PgType::Varchar: return "varchar";
    default: return "";
    }
}

// The COPY statement for `sql` with the parameters as typed literals, or an
// empty text when a parameter must stay bound.
QByteArray copyStatement(PGconn *connection, const QString &sql, const ParsedSql &parsed,
                         const std::vector<PostgresRowStream::Parameter> &parameters, const PGresult *description)
{
    if (sql.trimmed().endsWith(QLatin1Char(';')))
        return QByteArray();
    QStringList literals;
    for (int i = 0; i < int(parameters.size()); ++i) {
        const PostgresRowStream::Parameter &p = parameters[size_t(i)];
        const char *type = literalType(PQparamtype(description, i));
        if (!p.madeByProgram || !*type)
            return QByteArray();
        QString literal = QStringLiteral("NULL");
        if (p.text) {
            std::unique_ptr<char, decltype(&PQfreemem)> quoted(
                PQescapeLiteral(connection, p.text->constData(), size_t(p.text->size())), &PQfreemem);
            if (!quoted)
                return QByteArray();
            literal = QString::fromUtf8(quoted.get());
        }
        literals << QStringLiteral("CAST(%1 AS %2)").arg(literal, QLatin1String(type));
    }
    // On lines of their own: the statement may end in a line comment.
    return "COPY (\n" + parsed.substituted(sql, [&](int index) { return literals.at(index); }).toUtf8()
        + "\n) TO STDOUT";
}

} // namespace

PostgresRowStream::PostgresRowStream(pg_conn *connection)
    : m_connection(connection)
{
}

std::unique_ptr<PostgresRowStream> PostgresRowStream::start(pg_conn *connection, const QString &sql,
                                                            const ParsedSql &parsed,
                                                            const std::vector<Parameter> &parameters)
{
    if (!connection || PQtransactionStatus(connection) == PQTRANS_ACTIVE)
        return nullptr;
    const QByteArray prepared = PostgresDialect::instance().driverSql(sql, parsed).toUtf8();
    const int count = int(parameters.size());
    const ResultPtr preparation = owned(PQprepare(connection, "", prepared.constData(), count, nullptr));
    if (PQresultStatus(preparation.get()) != PGRES_COMMAND_OK) {
        // QPSQL sends a statement without parameters as it is, and prepares one with them
        throw qpsqlError(count == 0 ? "Unable to create query" : "Unable to prepare statement", connection,
                         preparation.get());
    }
    const ResultPtr description = owned(PQdescribePrepared(connection, ""));
    if (PQresultStatus(description.get()) != PGRES_COMMAND_OK)
        throw qpsqlError("Unable to create query", connection, description.get());

    std::unique_ptr<PostgresRowStream> stream(new PostgresRowStream(connection));
    const int columns = PQnfields(description.get());
    for (int i = 0; i < columns; ++i) {
        if (!PostgresValue::isSupported(PQftype(description.get(), i)))
            return nullptr;
        stream->m_columns.push_back(describedField(description.get(), i));
        stream->m_oids.push_back(PQftype(description.get(), i));
    }
    stream->m_values.resize(size_t(columns));
    stream->m_lengths.resize(size_t(columns));

    const QByteArray copy = copyStatement(connection, sql, parsed, parameters, description.get());
    if (!copy.isEmpty()) {
        const ResultPtr started = owned(PQexec(connection, copy.constData()));
        if (PQresultStatus(started.get()) != PGRES_COPY_OUT)
            throw qpsqlError("Unable to create query", connection, started.get());
        stream->m_copy = true;
        stream->m_running = true;
        return stream;
    }
    std::vector<const char *> values;
    for (const Parameter &p : parameters)
        values.push_back(p.text ? p.text->constData() : nullptr);
    if (!PQsendQueryPrepared(connection, "", count, values.data(), nullptr, nullptr, 0))
        throw qpsqlError("Unable to create query", connection, nullptr);
    stream->m_running = true;
    PQsetSingleRowMode(connection);
    return stream;
}

PostgresRowStream::~PostgresRowStream()
{
    PQclear(m_row);
    PQfreemem(m_line);
    drain();
}

void PostgresRowStream::drain()
{
    if (m_copy) {
        char *rest = nullptr;
        while (m_running && PQgetCopyData(m_connection, &rest, 0) > 0)
            PQfreemem(rest);
    }
    while (m_running) {
        PGresult *rest = PQgetResult(m_connection);
        const ExecStatusType status = PQresultStatus(rest);
        PQclear(rest);
        // A COPY that could not be read to its end answers "still copying"
        // for ever: on Windows a socket shut by the session's watch fails
        // the read without ending the session in libpq's eyes.
        m_running = rest != nullptr && PQstatus(m_connection) == CONNECTION_OK && status != PGRES_COPY_OUT
            && status != PGRES_COPY_BOTH;
    }
}

void PostgresRowStream::fail(pg_result *failed)
{
    const ResultPtr result = owned(failed);
    // QPSQL reports an error before the first row as the statement's own
    const char *what = m_rowsRead == 0 ? "Unable to create query" : "Unable to get result";
    const DbError error = qpsqlError(what, m_connection, result.get());
    drain();
    throw error;
}

bool PostgresRowStream::next()
{
    if (!m_running)
        return false;
    return m_copy ? nextCopyRow() : nextResultRow();
}

bool PostgresRowStream::nextResultRow()
{
    PGresult *result = PQgetResult(m_connection);
    switch (PQresultStatus(result)) {
    case PGRES_SINGLE_TUPLE:
        PQclear(m_row);
        m_row = result;
        for (size_t i = 0; i < m_values.size(); ++i) {
            const int column = int(i);
            m_values[i] = PQgetisnull(result, 0, column) ? nullptr : PQgetvalue(result, 0, column);
            m_lengths[i] = PQgetlength(result, 0, column);
        }
        break;
    case PGRES_TUPLES_OK: // the end: the last row stays readable
        PQclear(result);
        drain();
        return false;
    default:
        fail(result);
    }
    m_hasRow = true;
    ++m_rowsRead;
    return true;
}

bool PostgresRowStream::nextCopyRow()
{
    char *line = nullptr;
    const int size = PQgetCopyData(m_connection, &line, 0);
    if (size <= 0) {
        PGresult *result = PQgetResult(m_connection); // the end, or the error that ended the rows
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            fail(result);
        PQclear(result);
        drain();
        return false;
    }
    PQfreemem(m_line);
    m_line = line;
    splitCopyLine(line, size);
    m_hasRow = true;
    ++m_rowsRead;
    return true;
}

// A COPY text line: values separated by tabs, ended by a newline, "\N" for
// NULL, and backslash escapes for backslash, tab, newline, carriage return,
// backspace, form feed and vertical tab. Each value is unescaped and
// terminated where it stands.
void PostgresRowStream::splitCopyLine(char *line, int size)
{
    char *p = line;
    char *const end = line + size;
    for (size_t column = 0; column < m_values.size(); ++column) {
        const bool null = end - p >= 2 && p[0] == '\\' && p[1] == 'N' && (end - p == 2 || p[2] == '\t' || p[2] == '\n');
        char *value = p;
        char *out = p;
        while (p < end && *p != '\t' && *p != '\n') {
            if (*p == '\\' && p + 1 < end) {
                ++p;
                switch (*p) {
                case 'b': *out++ = '\b'; break;
                case 'f': *out++ = '\f'; break;
                case 'n': *out++ = '\n'; break;
                case 'r': *out++ = '\r'; break;
                case 't': *out++ = '\t'; break;
                case 'v': *out++ = '\v'; break;
                default: *out++ = *p; break; // the backslash itself
                }
                ++p;
            } else {
                *out++ = *p++;
            }
        }
        if (p < end)
            ++p; // past the tab or the newline
        *out = '\0'; // libpq ends the line with a NUL too, so this stays inside it
        m_values[column] = null ? nullptr : value;
        m_lengths[column] = null ? 0 : int(out - value);
    }
}
