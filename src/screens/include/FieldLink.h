#pragma once

#include "DataSource.h"

#include <QPointer>

class DbField;
class DbQuery;

// A control bound to one field of a data source's dataset.
class FieldLink
{
public:
    void setDataSource(DataSource *source) { m_source = source; }
    DataSource *dataSource() const { return m_source.data(); }
    void setDataField(const QString &name) { m_fieldName = name; }
    QString dataField() const { return m_fieldName; }

protected:
    DbQuery *dataSet() const;
    /// The bound field of an open dataset, or nullptr.
    DbField *field() const;
    /// Puts the dataset into edit state (a browsing row starts an edit); false when it cannot be edited.
    bool startEdit() const;

    QPointer<DataSource> m_source;
    QString m_fieldName;
};
