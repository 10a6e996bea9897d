#include "DoubleScript.h"

#include "DbConnection.h"
#include "DbField.h"
#include "DbParams.h"
#include "DbQuery.h"
#include "HostObjects.h"
#include "SqlDialect.h"
#include "StatementCatalog.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSet>

namespace DoubleScript {

namespace {

// A statement's text on one line, as the double compares it (blanks collapsed).
QByteArray oneLine(const QString &sql) { return sql.simplified().toUtf8(); }

// The Oracle column a stand-in column stands for: NUMBER with its declared
// digits (plain NUMBER when it has none, as Oracle describes an expression),
// VARCHAR2 (the run's texts, columns and expressions, are all under 4,000
// bytes; CLOB has tests of its own), DATE. A stand-in's binary double (an
// expression's value) is what Oracle describes as a plain NUMBER.
QByteArray columnLine(const DbField &field)
{
    const SourceColumn source = field.source();
    QByteArray type;
    switch (field.type()) {
    case FieldType::String:
    case FieldType::Memo: // the stand-in's unbounded text: an expression's VARCHAR2 on Oracle
        type = "varchar2 4000";
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        type = "date";
        break;
    default:
        if (!isNumericType(field.type()))
            return QByteArray();
        // A declared precision of 10 with scale 2 gives "number 10 2"; a precision of 0 or a
        // negative scale gives plain "number".
        type = source.precision > 0 && source.scale >= 0
            ? "number " + QByteArray::number(source.precision) + ' ' + QByteArray::number(source.scale)
            : QByteArray("number");
    }
    return "column " + field.name().toUtf8() + ' ' + type + '\n';
}

bool isQuery(const QString &sql)
{
    // Trimming comes first because a leading blank would make the first section empty. Letter case
    // does not matter, and a query that opens with a with clause counts too.
    const QString start = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    return start == QLatin1String("select") || start == QLatin1String("with");
}

QByteArray block(const QString &sql, const QByteArray &answer) { return "statement " + oneLine(sql) + '\n' + answer + "\n\n"; }

// The table's primary key as the stand-in declares it, answering the
// driver's question for it ("column<TAB>constraint" rows).
QByteArray primaryKey(DbConnection &standIn, const QString &table)
{
    // The name has to be written owner.table, since both parts are read by index below. The
    // upper-case parts go into the script; the lower-case ones are bound, as PostgreSQL folds
    // unquoted names to lower case.
    const QStringList parts = table.toUpper().split(QLatin1Char('.'));
    DbQuery key(&standIn);
    // Ordering by ordinal_position lists the columns of a composite key in key order, whatever
    // their order in the table.
    key.setSql({QStringLiteral("select upper(k.column_name) column_name, upper(c.constraint_name) constraint_name"),
                QStringLiteral("  from information_schema.table_constraints c"),
                QStringLiteral("  join information_schema.key_column_usage k on k.constraint_schema = c.constraint_schema"),
                QStringLiteral("   and k.constraint_name = c.constraint_name"),
                QStringLiteral(" where c.constraint_type = 'PRIMARY KEY' and c.table_schema = :owner and c.table_name = :table_name"),
                QStringLiteral(" order by k.ordinal_position")});
    key.paramByName(QStringLiteral("owner")).setText(parts[0].toLower());
    key.paramByName(QStringLiteral("table_name")).setText(parts[1].toLower());
    key.open();
    QByteArray text = "like SELECT cc.column_name, c.constraint_name FROM all_constraints %\nwhen OWNER " + parts[0].toUtf8()
        + "\nwhen TABLE_NAME " + parts[1].toUtf8() + "\ncolumn COLUMN_NAME varchar2 128\ncolumn CONSTRAINT_NAME varchar2 128\n";
    // A table without a primary key gets the two column lines and no row, which is still a
    // complete answer.
    for (; !key.eof(); key.next())
        text += "row " + valueText(key.field(0).value()) + '\t' + valueText(key.field(1).value()) + '\n';
    return text + '\n';
}

} // namespace

QByteArray valueText(const QVariant &value)
{
    // NULL is a bare \N. It cannot be mistaken for a text of the same two characters, because the
    // escaping below doubles that text's backslash.
    if (value.isNull())
        return "\\N";
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    case QMetaType::Double:
        // The 'f' format keeps exponents out and the shortest precision still reads back as the
        // same double: 0.1 is written 0.1, and 1e20 as a 1 with twenty zeros.
        return QByteArray::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        break;
    }
    // A tab separates values and a line break ends a row, so neither may appear raw inside a text.
    QByteArray text;
    for (const char c : value.toString().toUtf8()) {
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        default: text += c;
        }
    }
    return text;
}

QByteArray fromStandIn(DbConnection &standIn, const QVector<Query> &queries, const QVector<Binds> &binds)
{
    QByteArray script;
    for (const Query &q : queries) {
        // Holds the when texts already answered for this query, and starts empty for the next one.
        QSet<QByteArray> written;
        for (const Binds &set : binds) {
            DbQuery query(&standIn);
            query.setUniDirectional(true); // a big company's rows are not all held at once
            query.setSql(q.standIn.split(QLatin1Char('\n')));
            QByteArray when;
            for (int i = 0; i < query.params().count(); ++i) {
                DbParam &p = query.params().at(i);
                // The keys of Binds are lower case, so the parameter's name is lowered for the
                // lookup; the when line below writes it in upper case.
                const QVariant value = set.value(p.name().toLower());
                if (value.typeId() == QMetaType::QDate)
                    p.setDate(value.toDate());
                else
                    p.setFloat(value.toDouble());
                // A date is written with its time here: 2026-12-01 becomes "2026-12-01 00:00:00",
                // while a QDate in a row has the day alone.
                when += "when " + p.name().toUpper().toUtf8() + ' '
                    + valueText(value.typeId() == QMetaType::QDate ? QVariant(value.toDate().startOfDay()) : value) + '\n';
            }
            // Sets that differ only in names this query lacks give the same text, so the query is
            // not run again. Without parameters the text is empty and the query runs once, for the
            // first set.
            if (written.contains(when))
                continue;
            written.insert(when);
            query.open();
            QByteArray block = "statement " + oneLine(q.oracle) + '\n' + when;
            for (int i = 0; i < query.fieldCount(); ++i)
                block += columnLine(query.field(i));
            for (; !query.eof(); query.next()) {
                QByteArray row = "row ";
                for (int i = 0; i < query.fieldCount(); ++i)
                    row += (i ? "\t" : "") + valueText(query.field(i).value());
                block += row + '\n';
            }
            script += block + '\n';
        }
    }
    return script;
}

QByteArray forRun(DbConnection &standIn, const QVector<Binds> &binds, bool forTheCheck, const QByteArray &charset)
{
    const SqlDialect &oracle = SqlDialect::oracle();
    // Both lists must hold the same entries in the same order, because entry i of one is taken as
    // the other spelling of entry i.
    const QVector<StatementCatalog::Entry> standInRun = StatementCatalog::run(standIn.dialect());
    const QVector<StatementCatalog::Entry> oracleRun = StatementCatalog::run(oracle);
    QVector<Query> queries;
    QByteArray changes;
    for (int i = 0; i < oracleRun.size(); ++i) {
        const StatementCatalog::Entry &entry = oracleRun[i];
        if (isQuery(entry.sql))
            queries.append({standInRun[i].sql, entry.sql});
        else if (forTheCheck || !(entry.title.endsWith(QStringLiteral(": alteração")) || entry.title.endsWith(QStringLiteral(": exclusão"))))
            changes += block(entry.sql, "affected 1");
    }
    // What the driver asks of the history table for its cached updates: its columns.
    const QString history = QLatin1String(HostObjects::HistoryTable);
    queries.append({QStringLiteral("select * from %1 where 1 = 0").arg(history), QStringLiteral("SELECT * FROM %1").arg(history.toUpper())});
    if (forTheCheck) {
        for (const StatementCatalog::Entry &entry : StatementCatalog::others(oracle, false))
            changes += block(entry.sql, "affected 0"); // parsed only
        // The two questions are picked by position, so the order in oracleCheck matters: first the
        // character set, then the NLS parameters.
        const QVector<StatementCatalog::Entry> questions = StatementCatalog::oracleCheck();
        changes += block(questions[0].sql, "column VALUE varchar2 64\nrow " + charset);
        changes += block(questions[1].sql, "column PARAMETER varchar2 30\ncolumn VALUE varchar2 64\n"
                                           "row NLS_DATE_FORMAT\tDD/MM/RRRR\nrow NLS_LANGUAGE\tBRAZILIAN PORTUGUESE\n"
                                           "row NLS_NUMERIC_CHARACTERS\t,.\nrow NLS_TERRITORY\tBRAZIL");
    }
    QByteArray session = primaryKey(standIn, history);
    // The probe of a session before it is used again, and the session's set-up.
    session += block(QStringLiteral("SELECT 1 FROM DUAL"), "column 1 number\nrow 1");
    // The % stands where the password would be, so none is written into the script.
    session += "like SET ROLE " + QByteArray(HostObjects::ApplicationRole) + " IDENTIFIED BY %\naffected 0\n\n";
    session += block(oracle.callProcedure(QLatin1String(HostObjects::SetNlsParameters)), "affected 0");
    session += block(oracle.callProcedure(QLatin1String(HostObjects::SetEmpresa), {QStringLiteral(":empresa")}), "affected 0");
    return session + fromStandIn(standIn, queries, binds) + changes;
}

} // namespace DoubleScript
