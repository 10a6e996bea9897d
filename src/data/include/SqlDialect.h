#pragma once

#include "DbParams.h"
#include "FieldType.h"
#include "ParsedSql.h"
#include "TypeMapping.h"

#include <QSqlField>
#include <QString>
#include <QStringList>
#include <QVariant>

// Everything in which the host's Oracle database and the PostgreSQL stand-in
// differ: how parameters reach the driver, how the driver describes columns,
// and the SQL fragments that are spelled differently. Statements are written
// once with these fragments; the Oracle dialect yields the host's statements
// exactly as the module has always sent them.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    static const SqlDialect &oracle();
    static const SqlDialect &postgres();

    virtual QString name() const = 0;

    // --- parameters -------------------------------------------------------
    /// The statement as the driver receives it. With bindsByName() the names
    /// stay and each distinct name is bound once by name; otherwise they
    /// become positional markers bound in the order of `parsed.names`.
    virtual QString driverSql(const QString &sql, const ParsedSql &parsed) const = 0;
    virtual bool bindsByName() const = 0;
    /// The value that the driver receives for a parameter of this type.
    virtual QVariant driverValue(ParamType type, const QVariant &value) const = 0;
    /// A parameter in a place where its type does not follow from the
    /// statement (":data_inicial - 1", "to_char(:data_final, ...)").
    virtual QString typedParameter(const QString &name, ParamType type) const = 0;

    // --- columns ----------------------------------------------------------
    /// The driver's classification of a result column, before the mapping rules.
    virtual SourceColumn classify(const QSqlField &field) const = 0;
    /// A result column's name as the host's database reports it (Oracle
    /// gives unquoted names in upper case), from the name the driver reported.
    virtual QString presentedName(const QString &reported) const = 0;
    /// A result column named as presentedName() gives it, as a quoted
    /// identifier of this database (embedded quotes doubled).
    virtual QString quotedColumn(const QString &presentedName) const = 0;
    /// Connection options of Qt's own driver for this database, "NAME=VALUE;" each (empty when none).
    virtual QString connectOptions() const = 0;
    /// True when reading a forward-only result ties up the connection, so
    /// that any other statement would silently discard its remaining rows.
    virtual bool streamingHoldsConnection() const = 0;

    // --- session statements -------------------------------------------------
    /// Enables a password-protected role. Oracle has no bind for the
    /// password; where the database allows it, the password is the
    /// parameter :role_password instead of a part of the text (the driver's
    /// kind runs it: DriverKind::enableRole).
    virtual QString enableRole(const QString &role, const QString &password) const = 0;
    /// Takes, without waiting, the lock that lets one run at a time write a
    /// company's files (:empresa, across sessions and machines), held by the
    /// session until released. Where another session holds it, the statement
    /// either fails with kRunLockBusy in its message or answers one row whose
    /// first column is 0 (1 when taken), as the driver's kind reads it
    /// (DriverKind::tryTakeRunLock).
    virtual QString takeRunLock() const = 0;
    /// Gives back what takeRunLock() took (:empresa).
    virtual QString releaseRunLock() const = 0;
    static constexpr const char *kRunLockBusy = "NEOGRID_RUN_BUSY";

    /// Calls a stored procedure; `arguments` are SQL expressions (":empresa").
    virtual QString callProcedure(const QString &name, const QStringList &arguments = {}) const = 0;

    // --- expressions and clauses -------------------------------------------
    /// A call of a packaged or plain function without arguments, as an expression.
    virtual QString functionCall(const QString &name) const = 0;
    /// " from DUAL" where the database needs a table for a one-row select.
    virtual QString fromDual(const QString &keyword = QStringLiteral("FROM")) const = 0;
    /// The next value of a sequence, as an expression.
    virtual QString nextValue(const QString &sequence) const = 0;
    /// The server's current date and time to the second, as an expression.
    virtual QString serverClock() const = 0;
    /// First non-NULL of two expressions.
    virtual QString nvl(const QString &expression, const QString &fallback) const = 0;
    /// Concatenation in which a NULL counts as the empty text and an empty result is NULL.
    virtual QString concat(const QStringList &parts) const = 0;
    /// A date or date-time as text, with an Oracle format model ("YYYYMMDD").
    virtual QString dateToChar(const QString &expression, const QString &format) const = 0;
    /// A number as text with an Oracle number format model ("09"): a sign
    /// position, the digits, and number signs over the whole width on overflow.
    virtual QString numberToChar(const QString &expression, const QString &format) const = 0;
    /// Oracle's decode with one search: `result` when `expression` equals `search`, else `otherwise`.
    virtual QString decode(const QString &expression, const QString &search, const QString &result,
                           const QString &otherwise) const = 0;
    /// A value (number or text) as text left-padded to `length` with `pad`, cut when longer.
    virtual QString lpad(const QString &expression, int length, const QString &pad) const = 0;
    /// The server's date of today, without time.
    virtual QString serverToday() const = 0;
    /// A date expression `days` days earlier.
    virtual QString dateMinusDays(const QString &expression, int days) const = 0;
    /// A date expression `days` days later.
    virtual QString datePlusDays(const QString &expression, int days) const = 0;
    /// A text compared and sorted by its character codes, as Oracle's binary sort does.
    virtual QString binaryText(const QString &expression) const = 0;
    /// A one-column select (with a WHERE clause) limited to the first row that the database returns.
    virtual QString firstRowOnly(const QString &selectWithWhere) const = 0;
    /// An expression as text where the database would not convert it by itself (LIKE, UPPER on numbers).
    virtual QString asText(const QString &expression) const = 0;
    /// A character large object as text, for tests on its value.
    virtual QString lobToText(const QString &expression) const = 0;
    /// A statement used as a table, with its alias (the PostgreSQL stand-in requires one).
    virtual QString derivedTable(const QString &select, const QString &alias) const = 0;
    /// One entry of a WITH clause ("name as (select ...)") that the database
    /// computes once for the statement instead of merging it into the joins,
    /// so that what it computes costs once per row of its own, not per row of
    /// the result. `select` holds the lines of a statement starting "select ".
    virtual QStringList computedOnce(const QString &name, const QStringList &select) const = 0;

    // An outer join of `table` ("telka_mat.fornecedor f") to the tables before
    // it, keeping every row of the left side: the text that adds it to the
    // FROM clause (",telka_mat.fornecedor f") and the condition for the WHERE
    // clause (empty when the join carries its condition itself).
    struct OuterJoin
    {
        QString fromItem;
        QString whereCondition;
    };
    virtual OuterJoin outerJoin(const QString &table, const QString &leftColumn, const QString &rightColumn) const = 0;
};
