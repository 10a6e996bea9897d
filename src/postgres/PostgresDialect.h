#pragma once

#include "SqlDialect.h"

// The PostgreSQL stand-in of the host's database through Qt's QPSQL driver.
// It gives the same results as the host's Oracle statements: packaged
// routines are schema functions named package_routine, DUAL is not needed,
// a NULL inside a concatenation counts as the empty text, and an empty text
// binds as NULL, as Oracle stores it.
class PostgresDialect final : public SqlDialect
{
public:
    static const PostgresDialect &instance()
    {
        static const PostgresDialect dialect;
        return dialect;
    }

    QString name() const override { return QStringLiteral("PostgreSQL"); }

    QString driverSql(const QString &sql, const ParsedSql &parsed) const override;
    bool bindsByName() const override { return false; }
    QVariant driverValue(ParamType type, const QVariant &value) const override;
    QString typedParameter(const QString &name, ParamType type) const override;

    SourceColumn classify(const QSqlField &field) const override;
    /// PostgreSQL folds unquoted names to lower case: those (all lower case)
    /// in upper case, as Oracle reports them; quoted aliases ("Data") as written.
    QString presentedName(const QString &reported) const override;
    /// libpq sends a whole result or streams it row by row: nothing to set.
    QString connectOptions() const override { return QString(); }
    /// An all upper-case name stands for the folded one; others are quoted as written.
    QString quotedColumn(const QString &presentedName) const override;
    bool streamingHoldsConnection() const override { return true; }

    QString enableRole(const QString &role, const QString &password) const override;
    /// telka.set_role returns the Oracle message of a refusal: nothing carrying the password fails in the server's log.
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
    /// The stand-in keeps character large objects as text already.
    QString lobToText(const QString &expression) const override { return expression; }
    QString derivedTable(const QString &select, const QString &alias) const override;
    QStringList computedOnce(const QString &name, const QStringList &select) const override;
    OuterJoin outerJoin(const QString &table, const QString &leftColumn, const QString &rightColumn) const override;

    /// "TELKA.PKG_TELKA.SET_EMPRESA" -> "TELKA.PKG_TELKA_SET_EMPRESA": a package routine
    /// of the host is a function of the schema named after package and routine.
    static QString routineName(const QString &oracleName);
};
