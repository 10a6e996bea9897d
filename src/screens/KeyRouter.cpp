#include "KeyRouter.h"

#include "GlobalForm.h"
#include "PopupMenus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// The key as shortcuts name it: the keypad's Enter is Enter.
QKeyCombination shortcutKey(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Enter)
        return QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key_Return);
    return key.keyCombination();
}

class Router : public QObject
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
            if (QMenu *menu = PopupMenus::menuOf(w)) {
                if (QAction *item = PopupMenus::itemFor(menu, sequence)) {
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

QPointer<Router> g_router;

} // namespace

void KeyRouter::install()
{
    if (!g_router && qApp) {
        g_router = new Router(qApp);
        qApp->installEventFilter(g_router);
    }
}

void KeyRouter::remove()
{
    delete g_router.data(); // its code leaves with the module: the host's application must not keep it
}
