#include "DbTableModel.h"

#include "DataSource.h"
#include "DbQuery.h"
#include "FieldText.h"
#include "ScreenSupport.h"

DbTableModel::DbTableModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    connect(source, &DataSource::rowsReset, this, &DbTableModel::resetUnlessWriting);
    connect(source, &DataSource::stateChanged, this, &DbTableModel::resetUnlessWriting);
    connect(source, &DataSource::dataChanged, this, [this] {
        if (!m_writing && rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
}

void DbTableModel::resetUnlessWriting()
{
    if (m_writing)
        return;
    beginResetModel();
    endResetModel();
}

void DbTableModel::setColumns(const QVector<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

DbQuery *DbTableModel::dataSet() const
{
    DbQuery *ds = m_source ? m_source->dataSet() : nullptr;
    return ds && ds->isActive() && !ds->isUniDirectional() ? ds : nullptr;
}

DbQuery *DbTableModel::sourceDataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

QString DbTableModel::fieldName(int column) const
{
    if (!m_columns.isEmpty())
        return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : QString();
    DbQuery *ds = dataSet();
    return ds && column >= 0 && column < ds->fieldCount() ? ds->field(column).name() : QString();
}

int DbTableModel::fieldIndex(int column) const
{
    DbQuery *ds = dataSet();
    if (!ds)
        return -1;
    DbField *f = ds->findField(fieldName(column));
    return f ? f->index() : -1;
}

int DbTableModel::rowCount(const QModelIndex &parent) const
{
    DbQuery *ds = dataSet();
    if (parent.isValid() || !ds)
        return 0;
    return ds->recordCount() + (ds->state() == DbQuery::State::Insert ? 1 : 0);
}

int DbTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    DbQuery *ds = dataSet();
    return ds ? ds->fieldCount() : 0;
}

QString DbTableModel::text(int row, int column) const
{
    const int f = fieldIndex(column);
    if (f < 0)
        return QString();
    DbQuery *ds = dataSet();
    return FieldText::format(ds->valueAt(row, f), ds->field(f).type());
}

QVariant DbTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Presentation presentation = m_columns.isEmpty() ? Presentation::Text : m_columns.at(index.column()).presentation;
    if (presentation == Presentation::CheckBox) {
        if (role == Qt::CheckStateRole)
            return text(index.row(), index.column()) == m_columns.at(index.column()).checkedValue ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) // the tool tip: a value the column cuts, whole
        return text(index.row(), index.column());
    return QVariant();
}

QVariant DbTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole)
        return m_columns.isEmpty() ? fieldName(section) : m_columns.value(section).caption;
    return QVariant();
}

Qt::ItemFlags DbTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_columns.isEmpty() && m_columns.at(index.column()).presentation == Presentation::CheckBox
        && m_columns.at(index.column()).editable && !m_readOnly)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool DbTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    m_writing = true; // the row keeps its place: no reset under the view while it writes
    const bool written = ScreenSupport::runHandler([&] {
        DbQuery *ds = dataSet();
        const Column &column = m_columns.at(index.column());
        ds->moveTo(index.row());
        ds->edit();
        ds->fieldByName(column.field)
            .setString(value.toInt() == Qt::Checked ? column.checkedValue : column.uncheckedValue);
        ds->post(); // a click posts the row at once
    });
    m_writing = false;
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return written;
}
