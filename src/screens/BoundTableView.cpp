#include "BoundTableView.h"

#include "DataSource.h"
#include "DbQuery.h"
#include "ScreenSupport.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// A free-text column (a path) shows a long value's start and end; the other
// columns, a message among them, show its start.
class MiddleElideDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

} // namespace

BoundTableView::BoundTableView(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void BoundTableView::bind(DataSource *source, const QVector<DbTableModel::Column> &columns)
{
    m_model = new DbTableModel(source, this);
    m_model->setColumns(columns);
    setModel(m_model);
    m_givenWidths.clear();
    for (int i = 0; i < columns.size(); ++i) {
        m_givenWidths << columns.at(i).width;
        if (columns.at(i).width > 0)
            setColumnWidth(i, columns.at(i).width);
    }
    connect(source, &DataSource::dataChanged, this, &BoundTableView::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, &BoundTableView::followDataSet);
    followDataSet();
}

void BoundTableView::fitColumns(int stretchColumn, const QList<int> &freeTextColumns)
{
    m_stretchColumn = stretchColumn;
    m_freeTextColumns = freeTextColumns;
    horizontalHeader()->setStretchLastSection(false);
    for (const int column : freeTextColumns) {
        if (!itemDelegateForColumn(column))
            setItemDelegateForColumn(column, new MiddleElideDelegate(this));
    }
    horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    connect(m_model, &QAbstractItemModel::modelReset, this, &BoundTableView::widenToContents);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &BoundTableView::widenToContents);
    widenToContents();
}

void BoundTableView::fitColumnsToValues()
{
    m_fitsToValues = true;
    if (!m_model)
        return;
    const int widest = std::max(viewport()->width(), 150) * 2 / 3;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!isColumnHidden(column))
            setColumnWidth(column, std::min(std::max(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column)), widest));
    }
    horizontalHeader()->setStretchLastSection(true);
}

void BoundTableView::widenToContents()
{
    if (m_stretchColumn < 0 || !m_model)
        return;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (i == m_stretchColumn || isColumnHidden(i))
            continue;
        const int values = showsWholeValues(i) ? sizeHintForColumn(i) : 0;
        setColumnWidth(i, std::max({int(m_givenWidths.value(i)), horizontalHeader()->sectionSizeHint(i), values}));
    }
    int used = horizontalHeader()->sectionSizeHint(m_stretchColumn);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (i != m_stretchColumn && !isColumnHidden(i))
            used += columnWidth(i);
    }
    int excess = used - viewport()->width();
    // Too wide for the view: the free-text columns give up room down to their
    // titles, then the others down to their titles and whole values.
    auto giveUpRoom = [this, &excess](int column, int least) {
        const int given = std::min(std::max(0, columnWidth(column) - least), excess);
        setColumnWidth(column, columnWidth(column) - given);
        excess -= given;
    };
    for (int i : m_freeTextColumns) {
        if (excess > 0)
            giveUpRoom(i, horizontalHeader()->sectionSizeHint(i));
    }
    for (int i = 0; i < m_model->columnCount() && excess > 0; ++i) {
        if (showsWholeValues(i) && !isColumnHidden(i))
            giveUpRoom(i, std::max(horizontalHeader()->sectionSizeHint(i), sizeHintForColumn(i)));
    }
    // Still too wide (a large font in a small window): the stretch column
    // keeps its whole title and the grid scrolls, rather than cutting it.
    QHeaderView *header = horizontalHeader();
    if (excess > 0) {
        header->setSectionResizeMode(m_stretchColumn, QHeaderView::Interactive);
        setColumnWidth(m_stretchColumn, header->sectionSizeHint(m_stretchColumn));
    } else {
        header->setSectionResizeMode(m_stretchColumn, QHeaderView::Stretch);
    }
}

void BoundTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_stretchColumn >= 0)
        widenToContents();
    if (m_fitsToValues && event->size().width() != event->oldSize().width())
        fitColumnsToValues();
}

bool BoundTableView::showsWholeValues(int column) const
{
    return m_stretchColumn >= 0 && column != m_stretchColumn && !m_freeTextColumns.contains(column);
}

void BoundTableView::followDataSet()
{
    DbQuery *ds = m_model ? m_model->dataSet() : nullptr;
    if (!ds || ds->recNo() < 0 || m_following)
        return;
    m_following = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(ds->recNo(), column));
    m_following = false;
}

void BoundTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    DbQuery *ds = m_model ? m_model->dataSet() : nullptr;
    if (m_following || !ds || !current.isValid() || current.row() == ds->recNo())
        return;
    m_following = true;
    ScreenSupport::runHandler([ds, &current] { ds->moveTo(current.row()); });
    m_following = false;
}
