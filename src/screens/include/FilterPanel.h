#pragma once

#include <QWidget>

// A filter panel lends its search and clear-filter actions to the menu of a
// one-window dialog. No screen of the module holds one.
class FilterPanel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void searchClick() = 0;
    virtual void clearFilterClick() = 0;
};
