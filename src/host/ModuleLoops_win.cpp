#include "ModuleLoops_win.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace ModuleLoops {

namespace {

HWND g_hostWindowHint = nullptr;
std::vector<HWND> g_modalShown;   // the module's modal windows on screen, the outermost first
std::vector<HWND> g_disabledHost; // the host's windows disabled meanwhile
bool g_quitTaken = false;
WPARAM g_quitCode = 0;

bool isThreadWindow(HWND window)
{
    return window && IsWindow(window) && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

bool isHostWindow(HWND window)
{
    return isThreadWindow(window) && !isQtWindow(window);
}

BOOL CALLBACK collectHostWindow(HWND window, LPARAM list)
{
    if (IsWindowVisible(window) && IsWindowEnabled(window) && !isQtWindow(window))
        reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}

// The host's visible, enabled top-level windows of this thread, the topmost first.
std::vector<HWND> enabledHostWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), collectHostWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The host's window a window of the module's belongs to: the active one;
// without one (the ERP not in front, a call from its timer), the window it
// handed to the show export, or else its topmost window. A modeless window
// belongs to the host's top window, so that a dialog of the host's that
// closes later does not take it along.
HWND hostOwner(bool modal)
{
    HWND owner = GetActiveWindow();
    if (!isHostWindow(owner))
        owner = isHostWindow(g_hostWindowHint) ? g_hostWindowHint : nullptr;
    if (!owner) {
        const std::vector<HWND> windows = enabledHostWindows();
        owner = windows.empty() ? nullptr : windows.front();
    }
    return owner && !modal ? GetAncestor(owner, GA_ROOTOWNER) : owner;
}

// A modal window opened from a window of the module's (the settings screen
// from a modeless console) belongs to that window.
HWND ownerFor(HWND window, bool modal)
{
    const HWND active = GetActiveWindow();
    if (modal && active && active != window && isQtWindow(active) && IsWindowVisible(active))
        return GetAncestor(active, GA_ROOT);
    return hostOwner(modal);
}

// The module's own top-level windows that the rule places: not Qt's popups,
// tooltips and tool windows, which Qt keeps on top by itself.
QWidget *placedWindow(HWND window)
{
    if (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)
        return nullptr;
    QWidget *widget = QWidget::find(reinterpret_cast<WId>(window));
    if (!widget || !widget->isWindow())
        return nullptr;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog ? widget : nullptr;
}

void disableHost(HWND owner)
{
    g_disabledHost = enabledHostWindows();
    if (isHostWindow(owner) && IsWindowEnabled(owner)
        && std::find(g_disabledHost.begin(), g_disabledHost.end(), owner) == g_disabledHost.end())
        g_disabledHost.push_back(owner);
    for (const HWND w : g_disabledHost)
        EnableWindow(w, FALSE);
}

void enableHost()
{
    const std::vector<HWND> windows = std::move(g_disabledHost);
    g_disabledHost.clear();
    for (const HWND w : windows) {
        if (IsWindow(w))
            EnableWindow(w, TRUE);
    }
}

void showing(HWND window)
{
    QWidget *widget = placedWindow(window);
    if (!widget)
        return;
    const bool modal = widget->isModal();
    HWND owner = GetWindow(window, GW_OWNER);
    if (!owner) {
        owner = ownerFor(window, modal);
        if (owner)
            SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    }
    if (!modal || std::find(g_modalShown.begin(), g_modalShown.end(), window) != g_modalShown.end())
        return;
    if (g_modalShown.empty())
        disableHost(owner ? GetAncestor(owner, GA_ROOT) : nullptr);
    g_modalShown.push_back(window);
}

void gone(HWND window)
{
    const auto it = std::find(g_modalShown.begin(), g_modalShown.end(), window);
    if (it == g_modalShown.end())
        return;
    g_modalShown.erase(it);
    if (g_modalShown.empty())
        enableHost();
}

} // namespace

bool isQtWindow(HWND window)
{
    wchar_t name[96] = {};
    if (!window || GetClassNameW(window, name, 96) == 0)
        return false;
    return std::wcsncmp(name, L"Qt", 2) == 0 || std::wcsncmp(name, L"QEventDispatcherWin32", 21) == 0;
}

void setHostWindowHint(HWND window)
{
    g_hostWindowHint = isHostWindow(window) ? window : nullptr;
}

void positionChanging(HWND window, const WINDOWPOS &position)
{
    if ((position.flags & SWP_SHOWWINDOW) && !IsWindowVisible(window))
        showing(window);
    else if ((position.flags & SWP_HIDEWINDOW) && IsWindowVisible(window))
        gone(window);
}

void destroying(HWND window)
{
    gone(window);
}

bool modalWindowShown()
{
    return !g_modalShown.empty();
}

void takeQuit(MSG *message)
{
    if (!QCoreApplication::instance())
        return; // a loop of Windows' own (a message box of the module's) posts it again itself
    if (!g_quitTaken) {
        g_quitTaken = true;
        g_quitCode = message->wParam;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QApplication::closeAllWindows(); }, Qt::QueuedConnection);
    }
    message->message = WM_NULL;
}

void moduleCodeReturned()
{
    if (g_quitTaken) {
        g_quitTaken = false;
        PostQuitMessage(int(g_quitCode));
    }
}

void showErrorBox(const wchar_t *title, const wchar_t *text)
{
    const HWND owner = hostOwner(true);
    const bool outermost = g_modalShown.empty() && g_disabledHost.empty();
    if (outermost)
        disableHost(owner);
    MessageBoxW(owner, text, title, MB_OK | MB_ICONERROR);
    if (outermost)
        enableHost();
}

void reset()
{
    g_modalShown.clear();
    enableHost();
    g_hostWindowHint = nullptr;
}

} // namespace ModuleLoops
