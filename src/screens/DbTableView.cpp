#include "DbTableView.h"

DbTableView::DbTableView(QWidget *parent)
    : DataTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
