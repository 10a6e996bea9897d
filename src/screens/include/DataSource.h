#pragma once

#include <QObject>
#include <QPointer>

#include "DbQuery.h"

// Links data-aware controls to a dataset: they follow its current row and
// state through the data source, which may be pointed at another dataset.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    DbQuery *dataSet() const { return m_dataSet.data(); }
    void setDataSet(DbQuery *dataSet);

signals:
    /// The current row moved, its values changed, or the dataset was replaced.
    void dataChanged();
    /// The dataset's state changed (browse, edit, insert, closed).
    void stateChanged();
    /// Rows were added, removed or reloaded.
    void rowsReset();

private:
    QPointer<DbQuery> m_dataSet;
    QList<QMetaObject::Connection> m_links;
};
