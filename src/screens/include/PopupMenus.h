#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// Pop-up menus with shortcuts. A menu attached to a control is its context
// menu, and its items' shortcuts act while the focus is on that control or
// inside it; a shortcut of the focused control's menu wins over its
// parents', and a key taken by a shortcut goes no further (KeyRouter
// dispatches them).
namespace PopupMenus {

/// A menu item with a caption ("-" makes a separator), a shortcut and an optional click action.
QAction *addItem(QMenu *menu, const QString &objectName, const QString &caption, const QKeySequence &shortcut = {},
                 std::function<void()> click = {});

/// Makes `menu` the pop-up menu of `widget` (a form or a control).
void attach(QWidget *widget, QMenu *menu);
QMenu *menuOf(const QWidget *widget);

/// True for the menu items made by addItem.
bool isMenuItem(const QObject *object);

/// The enabled, visible item of `menu` (or of its submenus) whose shortcut is `key`, or null.
QAction *itemFor(QMenu *menu, const QKeySequence &key);

} // namespace PopupMenus
