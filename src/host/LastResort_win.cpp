#include "LastResort.h"

#include "ModuleLoops_win.h"

#include <windows.h>

#include <csetjmp>
#include <cstdlib>
#include <exception>

// From HostPlatform_win.cpp: how deep the module's own code runs on the
// host's thread, and setting it back when a call's frames are abandoned.
namespace HostPlatform {
int moduleCallDepth();
void abandonModuleCalls(int depth);
} // namespace HostPlatform

namespace LastResort {

namespace {

// 32-bit: the C runtime's longjmp, which unwinds the structured exception
// handlers registered by the frames it abandons (user32's, Qt's) as Windows
// requires. 64-bit: no chain to unwind; GCC's own jump, so that no
// destructor of the abandoned frames runs on a state already broken.
#if defined(__i386__)
using RecoveryPoint = jmp_buf;
#define NEOGRID_RECOVERY_SET(point) setjmp(point)
#define NEOGRID_RECOVERY_JUMP(point) longjmp(point, 1)
#else
using RecoveryPoint = void *[5];
#define NEOGRID_RECOVERY_SET(point) __builtin_setjmp(point)
#define NEOGRID_RECOVERY_JUMP(point) __builtin_longjmp(point, 1)
#endif

RecoveryPoint *g_point = nullptr; // the outermost guarded call's, on g_thread
DWORD g_thread = 0;
bool g_disabled = false;
wchar_t g_what[512] = {};         // the lost exception's message, filled without the heap
std::terminate_handler g_previous = nullptr; // the process's, given back when the module unloads
bool g_installed = false;

const wchar_t kTitle[] = L"Console Integra\u00e7\u00e3o NeoGrid - Reridedi";

QString reason()
{
    const QString what = QString::fromWCharArray(g_what);
    return QStringLiteral("O módulo NeoGrid parou por um erro interno que não pôde ser tratado%1 e foi desativado "
                          "para que o ERP continue. Feche e abra o ERP para usar o Console Integração NeoGrid - "
                          "Reridedi de novo.")
        .arg(what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what));
}

void noteWhat()
{
    g_what[0] = L'\0';
    try {
        if (const std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
    } catch (const std::exception &e) {
        MultiByteToWideChar(CP_UTF8, 0, e.what(), -1, g_what, int(sizeof g_what / sizeof *g_what) - 1);
    } catch (...) {
    }
}

BOOL CALLBACK hideQtWindow(HWND window, LPARAM)
{
    if (ModuleLoops::isQtWindow(window))
        ShowWindow(window, SW_HIDE);
    return TRUE;
}

[[noreturn]] void onTerminate()
{
    noteWhat();
    g_disabled = true;
    if (g_point && GetCurrentThreadId() == g_thread)
        NEOGRID_RECOVERY_JUMP(*g_point);
    // Nothing to come back to: the process ends, but not without a word.
    const QString text = reason();
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), kTitle, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    if (g_previous)
        g_previous();
    std::abort();
}

// After the jump: nothing of the abandoned call runs again.
void disable(int depth)
{
    HostPlatform::abandonModuleCalls(depth);
    ModuleLoops::reset();
    EnumThreadWindows(GetCurrentThreadId(), hideQtWindow, 0);
    const QString text = reason();
    ModuleLoops::showErrorBox(kTitle, reinterpret_cast<const wchar_t *>(text.utf16()));
}

} // namespace

bool run(void (*body)(void *), void *context)
{
    if (g_disabled)
        return false;
    if (g_point) {
        body(context); // inside the outermost guarded call: it comes back there
        return true;
    }
    if (!g_installed) {
        g_previous = std::set_terminate(onTerminate);
        g_installed = true;
    }
    // Only trivial locals from here: the jump comes back into this frame.
    static RecoveryPoint point;
    const int depth = HostPlatform::moduleCallDepth();
    g_thread = GetCurrentThreadId();
    g_point = &point;
    if (NEOGRID_RECOVERY_SET(point) == 0) {
        body(context);
        g_point = nullptr;
        return true;
    }
    g_point = nullptr;
    disable(depth);
    return false;
}

void release()
{
    if (!g_installed)
        return;
    std::set_terminate(g_previous);
    g_previous = nullptr;
    g_installed = false;
}

bool disabled()
{
    return g_disabled;
}

QString disabledReason()
{
    return g_disabled ? reason() : QString();
}

} // namespace LastResort
