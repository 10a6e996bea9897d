#pragma once

#include "BoundTableView.h"

// The table view of the detail screens, placed by its toolkit name
// (cxGridDBTV): a BoundTableView (captions, widths, centred headers,
// check-box columns) whose cells take no typed editing: a check box is
// ticked by a click or the space bar, the rest changes through the screen's
// own controls.
class DbTableView : public BoundTableView
{
    Q_OBJECT
public:
    explicit DbTableView(QWidget *parent = nullptr);
};
