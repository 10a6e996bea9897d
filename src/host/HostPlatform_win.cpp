#include "HostPlatform.h"

#include "FloatingPointWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <cwchar>
#include <vector>

namespace HostPlatform {

namespace {

// The folder of the module's own DLL (not the host's): its plugins lie there.
QString moduleFolder()
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&moduleFolder), &self))
        return QString();
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(self, path.data(), DWORD(path.size()));
    if (length == 0 || length >= path.size())
        return QString();
    return QFileInfo(QString::fromWCharArray(path.data(), int(length))).absolutePath();
}

// The Qt windows of the host's thread, each with the procedure it had.
struct GuardedWindow {
    HWND window;
    WNDPROC original;
};
std::vector<GuardedWindow> g_windows;
HHOOK g_creationHook = nullptr;

WNDPROC originalProcedure(HWND window)
{
    for (const GuardedWindow &w : g_windows) {
        if (w.window == window)
            return w.original;
    }
    return nullptr;
}

void forget(HWND window)
{
    for (auto it = g_windows.begin(); it != g_windows.end(); ++it) {
        if (it->window == window) {
            g_windows.erase(it);
            return;
        }
    }
}

LRESULT CALLBACK guardedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FloatingPointGuard words;
    const WNDPROC original = originalProcedure(window);
    if (!original)
        return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = CallWindowProcW(original, window, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        forget(window);
    return result;
}

// Qt's window classes ("Qt640QWindowIcon", ...) and its event dispatcher's
// message-only window ("QEventDispatcherWin32_Internal_Widget...").
bool isQtWindow(HWND window)
{
    wchar_t name[96] = {};
    if (GetClassNameW(window, name, 96) == 0)
        return false;
    return std::wcsncmp(name, L"Qt", 2) == 0 || std::wcsncmp(name, L"QEventDispatcherWin32", 21) == 0;
}

// Sees each window created on the thread before its first message.
LRESULT CALLBACK creationHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        if (isQtWindow(window) && !originalProcedure(window)) {
            const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
            if (current && current != guardedProcedure) {
                g_windows.push_back({window, current});
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&guardedProcedure));
            }
        }
    }
    return CallNextHookEx(g_creationHook, code, wParam, lParam);
}

} // namespace

void prepareOwnApplication()
{
    // A guest in the host's process: the platform plugin must not set the
    // process's DPI awareness.
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    // Qt looks for its plugins beside the host's program (and a qt.conf
    // there); the module's lie in its own folder.
    const QString plugins = moduleFolder() + QStringLiteral("/plugins");
    if (QFileInfo(plugins).isDir())
        QCoreApplication::setLibraryPaths({QDir::cleanPath(plugins)});
}

bool modelessConsoleNeedsOwnLoop(bool)
{
    return false;
}

void guardHostLoopCalls()
{
    if (!g_creationHook)
        g_creationHook = SetWindowsHookExW(WH_CBT, creationHook, nullptr, GetCurrentThreadId());
}

void unguardHostLoopCalls()
{
    if (g_creationHook) {
        UnhookWindowsHookEx(g_creationHook);
        g_creationHook = nullptr;
    }
    // A window that outlives the module gets its own procedure back: ours
    // leaves with the library.
    for (const GuardedWindow &w : g_windows) {
        if (IsWindow(w.window)
            && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.window, GWLP_WNDPROC)) == guardedProcedure)
            SetWindowLongPtrW(w.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w.original));
    }
    g_windows.clear();
}

} // namespace HostPlatform
