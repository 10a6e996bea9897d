#pragma once

#include "DataTableView.h"

// The table view the screens place by its toolkit name: a DataTableView
// (captions, widths, centred headers, check-box columns) with nothing added.
class DbTableView : public DataTableView
{
    Q_OBJECT
public:
    explicit DbTableView(QWidget *parent = nullptr);
};
