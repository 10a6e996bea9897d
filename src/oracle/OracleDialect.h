#pragma once

#include "SqlDialect.h"

// The host's Oracle database, through the module's own driver or Qt's QOCI:
// statements exactly as the module has always sent them, parameters bound by
// name. Both drivers describe columns as QOCI does.
class OracleDialect final : public SqlDialect
{
public:
    QString name() const override { return QStringLiteral("Oracle"); }

    QString driverSql(const QString &sql, const ParsedSql &parsed) const override;
    bool bindsByName() const override { return true; }
    QVariant driverValue(ParamType type, const QVariant &value) const override;
    QString typedParameter(const QString &name, ParamType type) const override;

    SourceColumn classify(const QSqlField &field) const override;
    QString presentedName(const QString &reported) const override { return reported; }
    /// Rows fetched per round trip by Qt's QOCI: without prefetching it pays one round trip per row.
    QString connectOptions() const override
    {
        return QStringLiteral("OCI_ATTR_PREFETCH_ROWS=1000;OCI_ATTR_PREFETCH_MEMORY=4194304;");
    }
    QString quotedColumn(const QString &presentedName) const override;
    bool streamingHoldsConnection() const override { return false; }

    QString enableRole(const QString &role, const QString &password) const override;
    QString takeRunLock() const override;
    QString releaseRunLock() const override;
    QString callProcedure(const QString &name, const QStringList &arguments) const override;

    QString functionCall(const QString &name) const override;
    QString fromDual(const QString &keyword) const override;
    QString nextValue(const QString &sequence) const override;
    QString serverClock() const override;
    QString nvl(const QString &expression, const QString &fallback) const override;
    QString concat(const QStringList &parts) const override;
    QString dateToChar(const QString &expression, const QString &format) const override;
    QString numberToChar(const QString &expression, const QString &format) const override;
    QString decode(const QString &expression, const QString &search, const QString &result,
                   const QString &otherwise) const override;
    QString lpad(const QString &expression, int length, const QString &pad) const override;
    QString serverToday() const override;
    QString dateMinusDays(const QString &expression, int days) const override;
    QString datePlusDays(const QString &expression, int days) const override;
    QString binaryText(const QString &expression) const override;
    QString firstRowOnly(const QString &selectWithWhere) const override;
    QString asText(const QString &expression) const override;
    QString lobToText(const QString &expression) const override;
    QString derivedTable(const QString &select, const QString &alias) const override;
    QStringList computedOnce(const QString &name, const QStringList &select) const override;
    OuterJoin outerJoin(const QString &table, const QString &leftColumn, const QString &rightColumn) const override;
};
