#pragma once

#include "DataTableView.h"

// A table view of the grid toolkit: captions, widths, centred headers,
// check-box and rich-text columns.
class DbTableView : public DataTableView
{
    Q_OBJECT
public:
    explicit DbTableView(QWidget *parent = nullptr);
};
