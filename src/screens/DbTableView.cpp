#include "DbTableView.h"

DbTableView::DbTableView(QWidget *parent)
    : BoundTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
