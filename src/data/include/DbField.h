#pragma once

#include "FieldType.h"
#include "FormatSettings.h"
#include "TypeMapping.h"

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QVariant>

class DbQuery;

// How a field takes part in the statements generated when cached changes are applied.
enum ProviderFlag {
    pfInUpdate = 0x1, // written by the generated INSERT and UPDATE
    pfInWhere = 0x2,  // part of the condition that finds the row for UPDATE and DELETE
    pfInKey = 0x4,    // part of the row's key
};
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

// One column of an open query. Values are read from and written to the
// query's current row (its edit buffer while editing or inserting). A field
// lives until its query is closed.
class DbField
{
public:
    DbField(DbQuery *query, int index, const QString &name, FieldType type, const SourceColumn &source);

    QString name() const { return m_name; }
    int index() const { return m_index; }
    /// The delivered type, after the type-mapping rules.
    FieldType type() const { return m_type; }
    /// What the driver reported, before the rules.
    SourceColumn source() const { return m_source; }
    bool isLargeObject() const { return ::isLargeObject(m_type); }

    ProviderFlags providerFlags() const { return m_flags; }
    void setProviderFlags(ProviderFlags flags) { m_flags = flags; }
    /// A post is refused while a required field is empty (when the query checks).
    bool required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }

    bool isNull() const;
    /// The value in the delivered type (a Decimal as its canonical digits); invalid for NULL.
    QVariant value() const;
    /// The value as fetched from the database, before any cached change.
    QVariant oldValue() const;
    /// The text form of the value (see FieldText).
    QString asString(const FormatSettings &settings = FormatSettings::global()) const;
    /// asString() appended to `out` (a long export builds its lines without a string per value).
    void appendText(QString &out, const FormatSettings &settings = FormatSettings::global()) const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;

    /// Sets the value (query in edit or insert state), converted to the delivered type;
    /// throws DbError when it cannot be converted.
    void setValue(const QVariant &value);
    /// Parses text as the field's type would print it (locale decimal separator).
    void setString(const QString &text, const FormatSettings &settings = FormatSettings::global());
    void clear();
    /// Set once the value was assigned in the current edit (the modified mark).
    bool isModified() const;

private:
    DbQuery *m_query;
    int m_index;
    QString m_name;
    FieldType m_type;
    SourceColumn m_source;
    ProviderFlags m_flags = pfInUpdate | pfInWhere;
    bool m_required = false;
};
