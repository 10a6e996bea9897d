/*
 * Checks a statement's text against an Oracle session and reports the columns it would return or
 * the error it raises. Both entry points go through one helper that prepares the text, executes it
 * in ODPI's parse-only or describe-only mode and releases the statement before returning.
 */
#include "OracleStatementCheck.h"

#include "Dpi.h"
#include "OracleClient.h"
#include "OracleErrors.h"
#include "OracleValues.h"

namespace OracleStatementCheck {

namespace {

QString lastErrorText()
{
    const QSqlError error = OracleErrors::lastError(OracleClient::context(nullptr), QString(), QSqlError::StatementError);
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}

Outcome run(dpiConn *connection, const QString &sql, dpiExecMode mode)
{
    Outcome outcome;
    if (!connection) {
        outcome.error = QStringLiteral("a conexão com o Oracle não está aberta");
        return outcome;
    }
    const QByteArray text = sql.toUtf8();
    dpiStmt *stmt = nullptr;
    quint32 columns = 0;
    if (dpiConn_prepareStmt(connection, 0, text.constData(), quint32(text.size()), nullptr, 0, &stmt) != DPI_SUCCESS
        || dpiStmt_execute(stmt, mode, &columns) != DPI_SUCCESS) {
        // Read before the release below, because a further call into ODPI clears the thread's
        // error.
        outcome.error = lastErrorText();
    } else {
        for (quint32 i = 1; i <= columns; ++i) {
            dpiQueryInfo info{};
            if (dpiStmt_getQueryInfo(stmt, i, &info) != DPI_SUCCESS) {
                outcome.error = lastErrorText();
                // Columns already appended stay in the outcome, so the error text, not the column
                // list, tells whether the check succeeded.
                break;
            }
            outcome.columns.append(OracleValues::describe(QString::fromUtf8(info.name, int(info.nameLength)), info.typeInfo, info.nullOk != 0));
        }
    }
    // A failed execute still leaves a prepared statement to release.
    if (stmt)
        dpiStmt_release(stmt);
    return outcome;
}

} // namespace

Outcome parse(dpiConn *connection, const QString &sql)
{
    return run(connection, sql, DPI_MODE_EXEC_PARSE_ONLY);
}

Outcome describe(dpiConn *connection, const QString &sql)
{
    return run(connection, sql, DPI_MODE_EXEC_DESCRIBE_ONLY);
}

} // namespace OracleStatementCheck
