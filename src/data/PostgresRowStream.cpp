#include "PostgresRowStream.h"

#include "DbError.h"
#include "PostgresTypes.h"
#include "PostgresValue.h"

#include <libpq-fe.h>

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

ResultPtr owned(PGresult *result) { return ResultPtr(result, &PQclear); }

// QPSQL's wording: its own text, then the server's message and SQLSTATE.
DbError qpsqlError(const char *what, PGconn *connection, const PGresult *result)
{
    QString message = QString::fromUtf8(PQerrorMessage(connection));
    if (result) {
        const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        message += QStringLiteral("(%1)").arg(QString::fromLatin1(state ? state : ""));
    }
    return DbError(QLatin1String("QPSQL: ") + QLatin1String(what) + QLatin1String(": ") + message.trimmed());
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

} // namespace

PostgresRowStream::PostgresRowStream(pg_conn *connection)
    : m_connection(connection)
{
}

std::unique_ptr<PostgresRowStream> PostgresRowStream::start(pg_conn *connection, const QString &sql,
                                                            const std::vector<std::optional<QByteArray>> &parameters)
{
    if (!connection || PQtransactionStatus(connection) == PQTRANS_ACTIVE)
        return nullptr;
    const QByteArray text = sql.toUtf8();
    const int count = int(parameters.size());
    const ResultPtr prepared = owned(PQprepare(connection, "", text.constData(), count, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        // QPSQL sends a statement without parameters as it is, and prepares one with them
        throw qpsqlError(count == 0 ? "Unable to create query" : "Unable to prepare statement", connection,
                         prepared.get());
    }
    const ResultPtr description = owned(PQdescribePrepared(connection, ""));
    if (PQresultStatus(description.get()) != PGRES_COMMAND_OK)
        throw qpsqlError("Unable to create query", connection, description.get());

    std::unique_ptr<PostgresRowStream> stream(new PostgresRowStream(connection));
    for (int i = 0; i < PQnfields(description.get()); ++i) {
        if (!PostgresValue::isSupported(PQftype(description.get(), i)))
            return nullptr;
        stream->m_columns.push_back(describedField(description.get(), i));
        stream->m_oids.push_back(PQftype(description.get(), i));
    }

    std::vector<const char *> values;
    for (const std::optional<QByteArray> &p : parameters)
        values.push_back(p ? p->constData() : nullptr);
    if (!PQsendQueryPrepared(connection, "", count, values.data(), nullptr, nullptr, 0))
        throw qpsqlError("Unable to create query", connection, nullptr);
    stream->m_running = true;
    PQsetSingleRowMode(connection);
    return stream;
}

PostgresRowStream::~PostgresRowStream()
{
    PQclear(m_row);
    drain();
}

void PostgresRowStream::drain()
{
    while (m_running) {
        PGresult *rest = PQgetResult(m_connection);
        m_running = rest != nullptr;
        PQclear(rest);
    }
}

bool PostgresRowStream::next()
{
    if (!m_running)
        return false;
    ResultPtr result = owned(PQgetResult(m_connection));
    switch (PQresultStatus(result.get())) {
    case PGRES_SINGLE_TUPLE:
        PQclear(m_row);
        m_row = result.release();
        ++m_rowsRead;
        return true;
    case PGRES_TUPLES_OK: // the end: the last row stays readable
        drain();
        return false;
    default: {
        // QPSQL reports an error before the first row as the statement's own
        const char *what = m_rowsRead == 0 ? "Unable to create query" : "Unable to get result";
        const DbError error = qpsqlError(what, m_connection, result.get());
        result.reset();
        drain();
        throw error;
    }
    }
}

bool PostgresRowStream::isNull(int column) const
{
    return PQgetisnull(m_row, 0, column) != 0;
}

const char *PostgresRowStream::text(int column) const
{
    return PQgetvalue(m_row, 0, column);
}

int PostgresRowStream::length(int column) const
{
    return PQgetlength(m_row, 0, column);
}
