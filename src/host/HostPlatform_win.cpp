#include "HostPlatform.h"

#include "ConsoleHost.h"
#include "FloatingPointWords.h"
#include "InjectedFaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include <windows.h>

#include <algorithm>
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
HHOOK g_messageHook = nullptr;
int g_moduleCalls = 0; // the host's thread only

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

// Called by Windows: nothing may leave it as a C++ exception (it would cross
// the host's and user32's frames, which 32-bit unwinding cannot, and end the ERP).
LRESULT CALLBACK guardedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FloatingPointGuard words;
    const WNDPROC original = originalProcedure(window);
    if (!original)
        return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
        const ModuleCall inModule;
        InjectedFaults::at(InjectedFaults::Entry::WindowProcedure);
        result = CallWindowProcW(original, window, message, wParam, lParam);
    } catch (...) {
        // The message is lost; the host goes on.
    }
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

// Sees each window created on the thread before its first message: Qt's,
// and any other the module's code creates (OLE's hidden window for the
// clipboard and for screen readers calls into Qt too).
LRESULT CALLBACK creationHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        try {
            InjectedFaults::at(InjectedFaults::Entry::CreationHook);
            if ((isQtWindow(window) || g_moduleCalls > 0) && !originalProcedure(window)) {
                const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
                if (current && current != guardedProcedure) {
                    g_windows.push_back({window, current});
                    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&guardedProcedure));
                }
            }
        } catch (...) {
            // No memory for its entry: the window stays unguarded rather than the host ended.
        }
    }
    return CallNextHookEx(g_creationHook, code, wParam, lParam);
}

bool isKeyboardMessage(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_UNICHAR;
}

// The ERP closing while a modal console runs: its WM_QUIT would be taken by
// Qt's loop, and the ERP would go on without a window. It is taken out of
// the module's loop, the module's windows close, and the quit is posted again
// for the host once the console has closed.
bool g_watchingQuit = false; // while a modal console runs its loop
bool g_quitSeen = false;
WPARAM g_quitCode = 0;

void takeQuit(MSG *message)
{
    if (!g_quitSeen) {
        g_quitSeen = true;
        g_quitCode = message->wParam;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QApplication::closeAllWindows(); }, Qt::QueuedConnection);
    }
    message->message = WM_NULL;
}

// Keys typed on a window of the module's, taken from the host's loop as it
// retrieves them (never while the module's own code runs: its loops and
// Qt's key handling retrieve their messages themselves) and handed to the
// window at once, translated as any loop would; the host's copy becomes
// WM_NULL, so that neither its key routing nor its message filters see it.
void handKeyToModule(MSG *message)
{
    const MSG key = *message;
    message->message = WM_NULL;
    try {
        FloatingPointGuard words;
        const ModuleCall inModule;
        TranslateMessage(&key);
        DispatchMessageW(&key);
    } catch (...) {
        // The key is lost; the host goes on.
    }
}

// Every message the thread's loops retrieve, the host's and the module's.
LRESULT CALLBACK messageHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        auto *message = reinterpret_cast<MSG *>(lParam);
        try {
            InjectedFaults::at(InjectedFaults::Entry::MessageHook);
            if (message->message == WM_QUIT) {
                if (g_watchingQuit)
                    takeQuit(message);
            } else if (g_moduleCalls == 0 && isKeyboardMessage(message->message) && message->hwnd
                       && (isQtWindow(message->hwnd) || isQtWindow(GetAncestor(message->hwnd, GA_ROOT)))) {
                handKeyToModule(message);
            }
        } catch (...) {
            // The message goes on to the host's loop as it came.
        }
    }
    return CallNextHookEx(g_messageHook, code, wParam, lParam);
}

// A window of the host's, not one of Qt's: those Qt places itself.
HWND hostWindow(HWND window)
{
    return window && !isQtWindow(window) ? window : nullptr;
}

BOOL CALLBACK collectEnabledHostWindow(HWND window, LPARAM list)
{
    if (IsWindowVisible(window) && IsWindowEnabled(window) && !isQtWindow(window))
        reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}

// The host's visible, enabled top-level windows of this thread: a modal
// console disables them all while it runs, as a modal form of the host's does.
std::vector<HWND> enabledHostWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), collectEnabledHostWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void enableAll(const std::vector<HWND> &windows, BOOL enable)
{
    for (const HWND w : windows) {
        if (IsWindow(w))
            EnableWindow(w, enable);
    }
}

// Enables the host's windows again before the modal console hides (a dialog
// hides inside its close event): were the owner still disabled then, Windows
// would activate another program's window. A console that refuses to close
// disables them again.
class OwnerReleaser : public QObject
{
public:
    OwnerReleaser(QWidget *console, std::vector<HWND> disabled)
        : QObject(console), m_disabled(std::move(disabled))
    {
        enableAll(m_disabled, FALSE);
        console->installEventFilter(this);
    }

    void finish()
    {
        enableAll(m_disabled, TRUE);
        m_disabled.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || m_disabled.empty())
            return false;
        enableAll(m_disabled, TRUE);
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        if (!event->isAccepted()) {
            enableAll(m_disabled, FALSE);
            watched->installEventFilter(this);
        }
        return true;
    }

private:
    std::vector<HWND> m_disabled;
};

// Gives a console its owner once it is on screen: Qt sets a window's owner
// from its transient parent each time it shows it, and a window of the
// host's is none Qt knows.
class OwnerSetter : public QObject
{
public:
    OwnerSetter(QWidget *console, HWND owner) : QObject(console), m_owner(owner) { console->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *console = static_cast<QWidget *>(watched);
            const HWND owner = m_owner;
            QMetaObject::invokeMethod(
                console,
                [console, owner] {
                    if (IsWindow(owner))
                        SetWindowLongPtrW(reinterpret_cast<HWND>(console->winId()), GWLP_HWNDPARENT,
                                          reinterpret_cast<LONG_PTR>(owner));
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    HWND m_owner;
};

class WindowsConsoleHost : public ConsoleLauncher::ConsoleHost
{
public:
    void attach(QWidget *console, bool modal) override
    {
        if (modal) {
            g_quitSeen = false;
            g_watchingQuit = true;
        }
        const HWND active = hostWindow(GetActiveWindow());
        // An owned window stays in front of its owner and goes with it: a
        // modeless console belongs to the host's top window, so that a dialog
        // of the host's that closes later does not take it along.
        const HWND owner = modal ? active : hostWindow(active ? GetAncestor(active, GA_ROOTOWNER) : nullptr);
        if (!owner)
            return;
        new OwnerSetter(console, owner);
        if (modal) {
            std::vector<HWND> disabled = enabledHostWindows();
            if (std::find(disabled.begin(), disabled.end(), owner) == disabled.end() && IsWindowEnabled(owner))
                disabled.push_back(owner);
            m_releaser = new OwnerReleaser(console, std::move(disabled));
        }
    }

    void detach(QWidget *) override
    {
        if (m_releaser)
            m_releaser->finish();
        m_releaser = nullptr; // goes with the console, its parent
        g_watchingQuit = false;
        if (g_quitSeen) {
            g_quitSeen = false;
            PostQuitMessage(int(g_quitCode));
        }
    }

private:
    OwnerReleaser *m_releaser = nullptr; // while a modal console runs its loop
};

} // namespace

ConsoleLauncher::ConsoleHost *consoleHost()
{
    static WindowsConsoleHost host;
    return &host;
}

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

QByteArray hostText(const QString &message)
{
    const auto *wide = reinterpret_cast<const wchar_t *>(message.utf16());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, int(message.size()), nullptr, 0, "?", nullptr);
    QByteArray text(size, Qt::Uninitialized);
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, int(message.size()), text.data(), size, "?", nullptr);
    return text;
}

QString qtTranslationsFolder()
{
    return moduleFolder() + QStringLiteral("/translations");
}

bool modelessConsoleNeedsOwnLoop(bool)
{
    return false;
}

ModuleCall::ModuleCall()
{
    ++g_moduleCalls;
}

ModuleCall::~ModuleCall()
{
    --g_moduleCalls;
}

void guardHostLoopCalls()
{
    if (!g_creationHook)
        g_creationHook = SetWindowsHookExW(WH_CBT, creationHook, nullptr, GetCurrentThreadId());
    if (!g_messageHook)
        g_messageHook = SetWindowsHookExW(WH_GETMESSAGE, messageHook, nullptr, GetCurrentThreadId());
}

void unguardHostLoopCalls()
{
    if (g_creationHook) {
        UnhookWindowsHookEx(g_creationHook);
        g_creationHook = nullptr;
    }
    if (g_messageHook) {
        UnhookWindowsHookEx(g_messageHook);
        g_messageHook = nullptr;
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
