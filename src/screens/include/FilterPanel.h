#pragma once

#include "ScreenSupport.h"

#include <QAction>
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

/// The step the one-window dialogs share: when `form` holds a filter panel,
/// `search` and `clearFilter` run its actions and are shown; otherwise they
/// are hidden. Returns whether it holds one.
inline bool lendFilterPanel(QWidget *form, QAction *search, QAction *clearFilter)
{
    const QList<FilterPanel *> panels = form->findChildren<FilterPanel *>();
    FilterPanel *panel = panels.isEmpty() ? nullptr : panels.first();
    if (panel) {
        QObject::connect(clearFilter, &QAction::triggered, panel,
                         [panel] { ScreenSupport::runHandler([panel] { panel->clearFilterClick(); }); });
        QObject::connect(search, &QAction::triggered, panel, [panel] { ScreenSupport::runHandler([panel] { panel->searchClick(); }); });
    }
    search->setVisible(panel != nullptr);
    clearFilter->setVisible(panel != nullptr);
    return panel != nullptr;
}

