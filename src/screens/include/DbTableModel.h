#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

#include "DataSource.h"
class DbQuery;

// The rows of a data source's (buffered) dataset as a table for the grids.
// Without configured columns every field is a column titled with its name.
class DbTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Presentation { Text, CheckBox };
    struct Column
    {
        QString caption;
        QString field;
        int width = 0;
        Presentation presentation = Presentation::Text;
        bool editable = false;     // check boxes only: a click writes and posts the row
        QString checkedValue = QStringLiteral("1");
        QString uncheckedValue = QStringLiteral("0");
    };

    explicit DbTableModel(DataSource *source, QObject *parent = nullptr);

    void setColumns(const QVector<Column> &columns);
    /// A read-only model takes no click on its check boxes.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    const QVector<Column> &columns() const { return m_columns; }
    /// The field name shown in `column`.
    QString fieldName(int column) const;
    /// The dataset when it is open and buffered, else nullptr.
    DbQuery *dataSet() const;
    /// The data source's dataset, open or not.
    DbQuery *sourceDataSet() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    int fieldIndex(int column) const;
    QString text(int row, int column) const;

    void resetUnlessWriting();

    QPointer<DataSource> m_source;
    QVector<Column> m_columns;
    bool m_readOnly = false;
    bool m_writing = false; // a check-box click is editing and posting its own row
};
