#include "PopupMenus.h"

#include "GlobalForm.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace PopupMenus {

namespace {

const char *kMenuProperty = "neogridPopupMenu";
const char *kItemProperty = "neogridMenuItem";

QAction *matchingItem(QMenu *menu, const QKeySequence &key)
{
    for (QAction *action : menu->actions()) {
        if (action->menu()) {
            if (QAction *inner = matchingItem(action->menu(), key))
                return inner;
        } else if (!action->isSeparator() && action->isVisible() && action->isEnabled() && !action->shortcut().isEmpty()
                   && action->shortcut() == key) {
            return action;
        }
    }
    return nullptr;
}

// The key as shortcuts name it: the keypad's Enter is Enter.
QKeyCombination shortcutKey(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Enter)
        return QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key_Return);
    return key.keyCombination();
}

class KeyRouter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *target = qobject_cast<QWidget *>(watched);
        if (!target)
            return false;
        // Keys go to the focused control first and travel on to its parents
        // when it ignores them: look at each key once, where it starts.
        QWidget *focus = QApplication::focusWidget();
        if (focus ? target != focus : !target->isWindow())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        QWidget *start = target;
        const QKeySequence sequence(shortcutKey(*key));
        for (QWidget *w = start; w; w = w->parentWidget()) {
            if (QMenu *menu = menuOf(w)) {
                if (QAction *item = matchingItem(menu, sequence)) {
                    item->trigger();
                    return true;
                }
            }
            if (w->isWindow())
                break;
        }
        if (auto *form = qobject_cast<TCF_Global_FormXE *>(target->window()))
            return form->previewKey(start, key);
        return false;
    }

};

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

namespace {

QPointer<KeyRouter> g_router;

} // namespace

void installKeyRouter()
{
    if (!g_router && qApp) {
        g_router = new KeyRouter(qApp);
        qApp->installEventFilter(g_router);
    }
}

void removeKeyRouter()
{
    delete g_router.data(); // its code leaves with the module: the host's application must not keep it
}

} // namespace PopupMenus
