#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Drives modal windows from a test: the action runs once a window that
// `accepts` is the active modal window, shown and active; the test's own code
// waits inside that window's exec() meanwhile. A window that never appears
// fails the test loudly.
namespace ModalScript {

using Match = std::function<bool(QWidget *)>;

inline void whenShown(const Match &accepts, const std::function<void(QWidget *)> &action, int attemptsLeft = 500)
{
    QTimer::singleShot(10, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && accepts(modal) && modal->isVisible() && modal->isActiveWindow()) {
            action(modal);
            return;
        }
        if (attemptsLeft <= 0)
            qFatal("the expected modal window never appeared");
        whenShown(accepts, action, attemptsLeft - 1);
    });
}

/// The window named `objectName`.
inline Match named(const QString &objectName)
{
    return [objectName](QWidget *w) { return w->objectName() == objectName; };
}

/// A window of class T.
template <typename T>
void whenShownAs(const std::function<void(T *)> &action)
{
    whenShown([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; }, [action](QWidget *w) { action(qobject_cast<T *>(w)); });
}

/// Runs `dialog` modally, as a screen's showModal() does, with `script`
/// acting on it once it is the active modal window; a dialog the script
/// leaves open is rejected past any close question.
inline int exec(QDialog &dialog, const std::function<void()> &script)
{
    whenShown([&dialog](QWidget *w) { return w == &dialog; },
              [&dialog, script](QWidget *) {
                  if (script)
                      script();
                  if (dialog.isVisible())
                      dialog.QDialog::done(QDialog::Rejected);
              });
    return dialog.exec();
}

} // namespace ModalScript
