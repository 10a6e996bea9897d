// Qt's own texts in the module's own application: a host without Qt (the
// ERP) gets the application the module creates, with Qt's Brazilian
// Portuguese translation, so that a box's context menu or the folder dialog
// speaks the users' language too. The built library is loaded into this
// process, which creates no Qt application of its own.

#include "neogrid_module.h"

#include <QAction>
#include <QApplication>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>

#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int failures = 0;

void check(bool ok, const char *what, const QString &seen = QString())
{
    std::printf("%s: %s%s%s\n", ok ? "PASS" : "FAIL", what, seen.isEmpty() ? "" : " -- ", qPrintable(seen));
    failures += ok ? 0 : 1;
}

#ifdef _WIN32
// The refused call's error box: on Windows the module's application runs on
// Windows' own platform whatever the environment says, so the box is on
// screen, answered here as the user would, from a timer of this thread.
BOOL CALLBACK closeQtWindow(HWND window, LPARAM)
{
    wchar_t name[8] = {};
    if (IsWindowVisible(window) && GetClassNameW(window, name, 8) > 0 && name[0] == L'Q' && name[1] == L't')
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

void CALLBACK closeBoxes(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), closeQtWindow, 0);
}
#endif

} // namespace

int main()
{
    QLibrary library(QStringLiteral(NEOGRID_MODULE_PATH));
    if (!library.load()) {
        std::printf("FAIL: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    auto setEmpresa = reinterpret_cast<SetEmpresaFunction>(library.resolve("SetEmpresa"));
    auto libExit = reinterpret_cast<LibExitFunction>(library.resolve("LibExit"));
    if (!setEmpresa || !libExit)
        return 1;

#ifdef _WIN32
    const UINT_PTR boxes = SetTimer(nullptr, 0, 200, closeBoxes);
#endif
    setEmpresa(-1); // refused; the module has started and created its application
#ifdef _WIN32
    KillTimer(nullptr, boxes);
#endif
    check(qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr, "the module created a widget application");
    if (failures == 0) {
        const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
        check(undo == QLatin1String("&Desfazer"), "Qt's texts are Brazilian Portuguese", undo);
        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QString first = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
        check(first.startsWith(QLatin1String("&Desfazer")), "a box's context menu is Brazilian Portuguese", first);
    }
    libExit();
    check(QCoreApplication::instance() == nullptr, "LibExit frees the application and its translation");
    return failures == 0 ? 0 : 1;
}
