#include "DoubleScript.h"

#include "DbField.h"
#include "DbParams.h"
#include "DbQuery.h"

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
// VARCHAR2, CLOB, DATE. A stand-in's binary double (an expression's value)
// is what Oracle describes as a plain NUMBER.
QByteArray columnLine(const DbField &field)
{
    const SourceColumn source = field.source();
    QByteArray type;
    switch (field.type()) {
    case FieldType::String:
        type = "varchar2 4000";
        break;
    case FieldType::Memo:
        type = "clob";
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        type = "date";
        break;
    default:
        if (!isNumericType(field.type()))
            return QByteArray();
        type = source.precision > 0 && source.scale >= 0
            ? "number " + QByteArray::number(source.precision) + ' ' + QByteArray::number(source.scale)
            : QByteArray("number");
    }
    return "column " + field.name().toUtf8() + ' ' + type + '\n';
}

} // namespace

QByteArray valueText(const QVariant &value)
{
    if (value.isNull())
        return "\\N";
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    case QMetaType::Double:
        return QByteArray::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        break;
    }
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
        QSet<QByteArray> written;
        for (const Binds &set : binds) {
            DbQuery query(&standIn);
            query.setSql(q.standIn.split(QLatin1Char('\n')));
            QByteArray when;
            for (int i = 0; i < query.params().count(); ++i) {
                DbParam &p = query.params().at(i);
                const QVariant value = set.value(p.name().toLower());
                if (value.typeId() == QMetaType::QDate)
                    p.setDate(value.toDate());
                else
                    p.setFloat(value.toDouble());
                when += "when " + p.name().toUpper().toUtf8() + ' '
                    + valueText(value.typeId() == QMetaType::QDate ? QVariant(value.toDate().startOfDay()) : value) + '\n';
            }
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

} // namespace DoubleScript
