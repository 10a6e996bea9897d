#include "PopupMenus.h"

#include <QAction>
#include <QMenu>

namespace PopupMenus {

namespace {

const char *kMenuProperty = "neogridPopupMenu";
const char *kItemProperty = "neogridMenuItem";

} // namespace

QAction *addItem(QMenu *menu, const QString &objectName, const QString &caption, const QKeySequence &shortcut,
                 std::function<void()> click)
{
    QAction *action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(objectName);
    action->setProperty(kItemProperty, true);
    // Shown in the menu; dispatched by the key router, not by Qt's shortcut map.
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    if (click)
        QObject::connect(action, &QAction::triggered, menu, [click] { click(); });
    return action;
}

void attach(QWidget *widget, QMenu *menu)
{
    widget->setProperty(kMenuProperty, QVariant::fromValue(static_cast<QObject *>(menu)));
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint &at) { menu->popup(widget->mapToGlobal(at)); });
}

QMenu *menuOf(const QWidget *widget)
{
    return qobject_cast<QMenu *>(widget->property(kMenuProperty).value<QObject *>());
}

bool isMenuItem(const QObject *object)
{
    return object->property(kItemProperty).toBool();
}

QAction *itemFor(QMenu *menu, const QKeySequence &key)
{
    for (QAction *action : menu->actions()) {
        if (action->menu()) {
            if (QAction *inner = itemFor(action->menu(), key))
                return inner;
        } else if (!action->isSeparator() && action->isVisible() && action->isEnabled() && !action->shortcut().isEmpty()
                   && action->shortcut() == key) {
            return action;
        }
    }
    return nullptr;
}

} // namespace PopupMenus
