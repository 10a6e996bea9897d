#include "DbGrid.h"

#include <QHeaderView>

DbGrid::DbGrid(QWidget *parent)
    : BoundTableView(parent)
{
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (tableModel())
            emit titleClicked(tableModel()->fieldName(section));
    });
}

int DbGrid::selectedIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void DbGrid::setSelectedIndex(int column)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (model() && column >= 0 && column < model()->columnCount())
        setCurrentIndex(model()->index(row, column));
}

void DbGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::DoubleClicked);
}
