#pragma once

#include <QDialog>
#include <QTest>

#include <functional>

// A dialog's modal display replaced for tests: the dialog is shown, the
// test's script acts on it once it is the active window, and a dialog the
// script leaves open is rejected past any close question. A window that never
// becomes active stops the tests loudly.
inline int showScripted(QDialog &dialog, const std::function<void()> &script)
{
    dialog.show();
    if (!QTest::qWaitForWindowActive(&dialog))
        qFatal("the screen never became the active window");
    if (script)
        script();
    if (dialog.isVisible())
        dialog.QDialog::done(QDialog::Rejected);
    return dialog.result();
}
