#include "HostPlatform.h"

#include "FloatingPointWords.h"
#include "InjectedFaults.h"
#include "LastResort.h"
#include "ModuleError.h"
#include "ModuleLoops_win.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <cstdint>
#include <string>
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
NeoGridFloatingPointWords g_hostWords = {0, 0}; // the host's, at its outermost call into the module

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
// Qt's procedure is called directly, not through CallWindowProcW, when the
// window is Unicode (GetWindowLongPtrW then gives the procedure itself): no
// frame of user32's lies between Qt's code and this catch, which 32-bit
// unwinding could not pass. A module disabled by its last resort hands
// nothing to Qt any more.
LRESULT CALLBACK guardedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FloatingPointGuard words;
    const WNDPROC original = originalProcedure(window);
    if (!original || LastResort::disabled()) {
        if (message == WM_NCDESTROY)
            forget(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    auto call = [&] {
        try {
            const ModuleCall inModule(words.callerWords());
            InjectedFaults::at(InjectedFaults::Entry::WindowProcedure);
            if (message == WM_WINDOWPOSCHANGING)
                ModuleLoops::positionChanging(window, *reinterpret_cast<const WINDOWPOS *>(lParam));
            else if (message == WM_DESTROY)
                ModuleLoops::destroying(window);
            result = IsWindowUnicode(window) ? original(window, message, wParam, lParam)
                                             : CallWindowProcW(original, window, message, wParam, lParam);
        } catch (...) {
            // The message is lost; the host goes on.
        }
    };
    LastResort::run(call);
    if (message == WM_NCDESTROY)
        forget(window);
    return result;
}

// The window's procedure wrapped in guardedProcedure (once).
void guard(HWND window)
{
    if (originalProcedure(window))
        return;
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    if (current && current != guardedProcedure) {
        g_windows.push_back({window, current});
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&guardedProcedure));
    }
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
            if (ModuleLoops::isQtWindow(window) || g_moduleCalls > 0)
                guard(window);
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

// Keys typed on a window of the module's, taken from the host's loop as it
// retrieves them (never while the module's own code runs: its loops and
// Qt's key handling retrieve their messages themselves) and handed to the
// window at once, translated as any loop would; the host's copy becomes
// WM_NULL, so that neither its key routing nor its message filters see it.
void handKeyToModule(MSG *message)
{
    const MSG key = *message;
    message->message = WM_NULL;
    FloatingPointGuard words;
    auto hand = [&key, &words] {
        try {
            const ModuleCall inModule(words.callerWords());
            TranslateMessage(&key);
            DispatchMessageW(&key);
        } catch (...) {
            // The key is lost; the host goes on.
        }
    };
    LastResort::run(hand);
}

// Every message the thread's loops retrieve, the host's and the module's.
LRESULT CALLBACK messageHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE && !LastResort::disabled()) {
        auto *message = reinterpret_cast<MSG *>(lParam);
        try {
            InjectedFaults::at(InjectedFaults::Entry::MessageHook);
            if (message->message == WM_QUIT) {
                // The ERP closing while a loop of the module's runs: that loop
                // would take it, and the ERP would go on without a window.
                if (g_moduleCalls > 0)
                    ModuleLoops::takeQuit(message);
            } else if (g_moduleCalls == 0 && isKeyboardMessage(message->message) && message->hwnd
                       && (ModuleLoops::isQtWindow(message->hwnd)
                           || ModuleLoops::isQtWindow(GetAncestor(message->hwnd, GA_ROOT)))) {
                handKeyToModule(message);
            }
        } catch (...) {
            // The message goes on to the host's loop as it came.
        }
    }
    return CallNextHookEx(g_messageHook, code, wParam, lParam);
}

// A window's procedure is the guard's: its messages mask the words themselves.
bool guarded(HWND window)
{
    return window && originalProcedure(window) != nullptr;
}

// The host's own windows' messages a loop of the module's retrieves (its
// timers, its paints, a thread timer's procedure): dispatched here under the
// host's words, as the host's own loop would, instead of under the module's
// masked ones (the ERP would get INF or NaN instead of its EZeroDivide).
class HostMessagesUnderHostWords : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // Inside Qt's own dispatch, outside every handler of the module's.
        InjectedFaults::at(InjectedFaults::Entry::QtDispatch);
        InjectedFaults::at(InjectedFaults::Entry::Uncatchable);
        if (g_moduleCalls == 0 || type != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        const bool hostWindow = msg->hwnd ? !guarded(msg->hwnd) && !ModuleLoops::isQtWindow(msg->hwnd)
                                              && !ModuleLoops::isQtWindow(GetAncestor(msg->hwnd, GA_ROOT))
                                          : msg->message == WM_TIMER && msg->lParam != 0;
        if (!hostWindow)
            return false;
        const NeoGridFloatingPointWords module = neogrid_fp_read();
        neogrid_fp_leave(&g_hostWords);
        TranslateMessage(msg);
        DispatchMessageW(msg);
        neogrid_fp_leave(&module);
        return true;
    }
};

// COM's hidden window of the thread (OleMainThreadWndClass), made by the
// host's CoInitialize before the module's hooks: Qt's accessibility and the
// clipboard are reached through it, so it is guarded as Qt's windows are.
void guardComWindow()
{
    HWND window = nullptr;
    while ((window = FindWindowExW(HWND_MESSAGE, window, L"OleMainThreadWndClass", nullptr)) != nullptr) {
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
            guard(window);
    }
}

[[noreturn]] void platformPluginFails(const QString &plugin, DWORD code)
{
    QString reason;
    if (code == ERROR_BAD_EXE_FORMAT)
        reason = QStringLiteral(": é de outra arquitetura (32 ou 64 bits) que a do sistema");
    else if (code == ERROR_ACCESS_DENIED)
        reason = QStringLiteral(": o acesso foi negado (um antivírus pode tê-lo bloqueado)");
    else if (code == ERROR_MOD_NOT_FOUND)
        reason = QStringLiteral(": falta uma DLL de que ele precisa");
    throw ModuleError(QStringLiteral("Não foi possível carregar o plugin de plataforma do Qt %1 (erro %2 do Windows)%3. "
                                     "Reinstale o pacote do módulo NeoGrid.")
                          .arg(QDir::toNativeSeparators(plugin))
                          .arg(code)
                          .arg(reason));
}

// Qt ends the process (qFatal, a fail-fast exception no handler of the
// ERP's sees) when its platform plugin is missing or cannot load: the
// module's own one is loaded first, as Qt will load it, and a failure is
// an error of the module's.
void checkPlatformPlugin(const QString &plugin)
{
    const std::wstring path = QDir::toNativeSeparators(plugin).toStdWString();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw ModuleError(QStringLiteral("O plugin de plataforma do Qt não foi encontrado: %1. Reinstale o pacote do "
                                         "módulo NeoGrid com a sua pasta plugins\\platforms.")
                              .arg(QDir::toNativeSeparators(plugin)));
    }
    // Its imports (Qt's DLLs) are the module's, already loaded.
    const HMODULE loaded = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!loaded)
        platformPluginFails(plugin, GetLastError());
    FreeLibrary(loaded);
}

// A path as Qt reads an argument on Windows (the ANSI code page); its short
// form when a character lies outside that code page; empty when neither fits.
QByteArray argumentPath(const QString &path)
{
    auto ansi = [](const std::wstring &wide, QByteArray *text) {
        BOOL lossy = FALSE;
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
        if (size <= 0 || lossy)
            return false;
        text->resize(size);
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, text->data(), size, nullptr, nullptr);
        text->chop(1); // the terminating zero
        return true;
    };
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    QByteArray text;
    if (ansi(wide, &text))
        return text;
    std::vector<wchar_t> shortPath(32768);
    const DWORD length = GetShortPathNameW(wide.c_str(), shortPath.data(), DWORD(shortPath.size()));
    if (length > 0 && length < shortPath.size() && ansi(std::wstring(shortPath.data(), length), &text))
        return text;
    return QByteArray();
}

} // namespace

ApplicationArguments prepareOwnApplication()
{
    // A guest in the host's process: the platform plugin must not set the
    // process's DPI awareness.
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    // Qt looks for its plugins beside the host's program (and a qt.conf
    // there), and in the folders of the ERP's environment; the module's lie in
    // its own folder, and only those are used.
    const QString plugins = QDir::cleanPath(moduleFolder() + QStringLiteral("/plugins"));
    const QString platforms = plugins + QStringLiteral("/platforms");
    checkPlatformPlugin(platforms + QStringLiteral("/qwindows.dll"));
    QCoreApplication::setLibraryPaths({plugins});

    // The arguments win over the ERP's QT_QPA_PLATFORM and
    // QT_QPA_PLATFORM_PLUGIN_PATH. Title bars light, as the ERP's own forms.
    static QByteArray pluginPath;
    static char name[] = "neogrid";
    static char platformOption[] = "-platform";
    static char platform[] = "windows:darkmode=0";
    static char pathOption[] = "-platformpluginpath";
    static char *argv[6];
    static int argc;
    pluginPath = argumentPath(platforms);
    argc = 0;
    argv[argc++] = name;
    argv[argc++] = platformOption;
    argv[argc++] = platform;
    if (!pluginPath.isEmpty()) {
        argv[argc++] = pathOption;
        argv[argc++] = pluginPath.data();
    }
    argv[argc] = nullptr;
    return {&argc, argv};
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

QString fromHostText(const char *text)
{
    if (!text || !*text)
        return QString();
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 1)
        return QString();
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
    return QString::fromWCharArray(wide.c_str(), size - 1);
}

QString qtTranslationsFolder()
{
    return moduleFolder() + QStringLiteral("/translations");
}

bool modelessConsoleNeedsOwnLoop(bool)
{
    return false;
}

ModuleCall::ModuleCall(const NeoGridFloatingPointWords &callerWords)
{
    if (g_moduleCalls++ == 0)
        g_hostWords = callerWords;
}

ModuleCall::~ModuleCall()
{
    if (--g_moduleCalls == 0)
        ModuleLoops::moduleCodeReturned();
}

bool insideModuleLoop()
{
    return g_moduleCalls > 0 || ModuleLoops::modalWindowShown();
}

// For LastResort_win.cpp: a call whose frames were abandoned no longer counts.
int moduleCallDepth()
{
    return g_moduleCalls;
}

void abandonModuleCalls(int depth)
{
    g_moduleCalls = depth;
    if (depth == 0)
        ModuleLoops::moduleCodeReturned();
}

void showErrorWithoutQt(const QString &message)
{
    const ModuleCall inModule(neogrid_fp_read());
    ModuleLoops::showErrorBox(L"Console Integra\u00e7\u00e3o NeoGrid - Reridedi", reinterpret_cast<const wchar_t *>(message.utf16()));
}

void noteHostWindow(std::int32_t window)
{
    ModuleLoops::setHostWindowHint(reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)));
}

void ownApplicationStarted()
{
    // On the dispatcher itself: QCoreApplication's installer refuses filters
    // in a plug-in application.
    static HostMessagesUnderHostWords filter;
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->installNativeEventFilter(&filter);
}

void guardHostLoopCalls()
{
    guardComWindow();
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
    ModuleLoops::reset();
    LastResort::release();
}

} // namespace HostPlatform
