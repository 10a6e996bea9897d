/*
 * neogrid-test-host: a Windows host of the ERP's kind, without Qt.
 *
 * It behaves as the ERP does towards the module: a main window of its own;
 * the floating-point words of a Delphi or Free Pascal program (x87 $1332,
 * MXCSR $1900: invalid operation, division by zero and overflow unmasked);
 * the module loaded with a plain LoadLibrary of its full path, from another
 * folder than the host's; the parameter block in the ANSI code page with CR LF;
 * the exports called in the documented order; its own GetMessage/DispatchMessage
 * loop. Two rounds, the library unloaded and loaded again between them:
 *   1. DBSyncXE, SetEmpresa; the console modeless, which must return at once
 *      and live on the host's loop: the keyboard opens the first company's
 *      settings (a modal screen over the host's loop), the supplier's search
 *      dialog over them, and runs its files for
 *      today from the period dialog (the caller checks the files and the
 *      history row), then both screens are closed from the host;
 *      then the console modal, closed by a timer of the host; both consoles
 *      belong to the host's window, the modal one disabling it meanwhile;
 *      LibExit, FreeLibrary.
 *   2. DBSyncXE, SetEmpresa, LibExit, FreeLibrary.
 * After every call, and after every message its loop dispatched, the
 * floating-point words must be the host's own, and no window of the module
 * may outlive LibExit. Inside a loop of the module's, the host's own timers
 * and queued messages run under the host's words (a division by zero there
 * traps, on x86_64), what Qt's window procedures send it under the module's.
 *
 *   neogrid-test-host MODULE SERVER USER COMPANY      (password: NEOGRID_PASSWORD)
 *   neogrid-test-host MODULE --missing-module
 *       the module beside the loader is missing: every call must fail with a
 *       message that names it, and the host's words and process survive.
 *   neogrid-test-host MODULE SERVER USER COMPANY --oracle-double
 *       the ORACLE driver through the test double of Oracle's client, an
 *       oci.dll in the host's own folder (the ERP's), answering from the script
 *       NEOGRID_OCI_DOUBLE_SCRIPT names and logging to NEOGRID_OCI_DOUBLE_LOG:
 *       DBSyncXE sets the session up, the modal console lists the companies,
 *       LibExit gives the client back before FreeLibrary, so that nothing of
 *       it runs inside the unload, under the loader's lock.
 *   neogrid-test-host MODULE SERVER USER COMPANY --faults
 *       the checks' copy of the module, which throws a C++ exception in the
 *       entry that NEOGRID_INJECT_FAULT names: each export (before its
 *       guard), the procedure of the module's windows, its creation hook and
 *       its message hook. Every such exception must end in the entry that
 *       threw it (the call's last error, a lost message, an unguarded window),
 *       with the host's process, words and loop going on.
 *   neogrid-test-host MODULE SERVER USER COMPANY --uncatchable | --uncatchable-in-call
 *       the checks' copy again: an exception thrown inside Qt's own dispatch
 *       of a message, outside the module's handlers, then std::terminate
 *       there (in a message of the modeless console's, or inside an export):
 *       a box, the module disabled, every later call refused, the host going on.
 *   neogrid-test-host MODULE SERVER USER COMPANY --no-platform-plugin
 *       a package without Qt's platform plugin: every call fails with a
 *       message that names it, shown in a box of Windows' own; the host goes on.
 *   neogrid-test-host MODULE SERVER USER COMPANY --unload-during-call
 *       the ERP's auto-logout from its timer while the modal console is open:
 *       LibExit is refused, FreeLibrary lets go of the host's reference, and
 *       the library leaves only once the call has returned.
 *   neogrid-test-host MODULE SERVER USER COMPANY --ansi-login
 *       run under Windows' ANSI code page 65001 with an accented USER and
 *       password: the UTF-8 parameter block logs in, and a wrong password's
 *       refusal comes back in UTF-8.
 *   neogrid-test-host MODULE --decoy DLL
 *       a DLL of one of the package's names loaded first from another folder
 *       (by another component of the ERP): the module refuses it by name.
 * Every loop of the module's (the consoles, the settings screen, the period
 * dialog, the error box) must belong to a window of the host's or of the
 * module's, disable the host's windows while it runs, refuse the host's
 * calls as busy and hand a WM_QUIT back to the host's loop with its code.
 * Exit status 0 when everything held, 1 otherwise, 2 on bad usage.
 */
#include "neogrid_module.h"

#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

static const unsigned short kHostX87 = 0x1332;
static const unsigned int kHostMxcsr = 0x1900;
/* The words as the processor reads them back once set (x87 bit 6 always reads 1). */
static unsigned short g_hostX87;
static unsigned int g_hostMxcsr;
static const wchar_t kConsoleTitle[] = L"Console Integra\u00e7\u00e3o NeoGrid - Reridedi";
static const wchar_t kSettingsTitle[] = L"Console Integra\u00e7\u00e3o NeoGrid - Reridedi - Detalhes";
static const wchar_t kSearchTitle[] = L"Pesquisa ";
static const wchar_t kPeriodTitle[] = L"Console Integra\u00e7\u00e3o NeoGrid - Reridedi - Per\u00edodo";

static int g_failures = 0;
static HWND g_hostWindow = NULL;

static void setHostWords(void)
{
    unsigned short x87 = kHostX87;
    unsigned int mxcsr = kHostMxcsr;
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(x87));
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
    __asm__ __volatile__("fnstcw %0" : "=m"(g_hostX87));
    __asm__ __volatile__("stmxcsr %0" : "=m"(g_hostMxcsr));
}

static void checkWords(const char *after)
{
    unsigned short x87 = 0;
    unsigned short x87Status = 0;
    unsigned int mxcsr = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(x87));
    __asm__ __volatile__("fnstsw %0" : "=m"(x87Status));
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
    /* A pending x87 exception flag handed back would trap at the host's next x87 instruction under its word. */
    if ((x87Status & 0xBF) != 0) {
        printf("FAIL x87 exception flags pending after %s: status %04X\n", after, x87Status);
        ++g_failures;
        setHostWords();
    }
    /* MXCSR's low six bits are sticky flags, not control: the module may leave them alone or not. */
    if (x87 != g_hostX87 || (mxcsr & ~0x3Fu) != (g_hostMxcsr & ~0x3Fu)) {
        printf("FAIL floating-point words after %s: x87 %04X MXCSR %08X (host's %04X %08X)\n", after, x87, mxcsr,
               g_hostX87, g_hostMxcsr);
        ++g_failures;
        setHostWords();
    }
}

/* Inside a loop of the module's (a modal screen), the host's own window
 * procedures run under the module's words: every exception masked. */
static void checkModuleWords(const char *where)
{
    unsigned short x87 = 0;
    unsigned int mxcsr = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(x87));
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
    if ((x87 & 0x3F) != 0x3F || (mxcsr & 0x1F80) != 0x1F80) {
        printf("FAIL floating-point exceptions unmasked %s: x87 %04X MXCSR %08X\n", where, x87, mxcsr);
        ++g_failures;
    }
}

/* The run's last line, and its exit status. */
static int verdict(void)
{
    printf("%s\n", g_failures ? "FAILED" : "PASSED");
    return g_failures ? 1 : 0;
}

static void check(int condition, const char *what)
{
    printf("%s %s\n", condition ? "ok  " : "FAIL", what);
    fflush(stdout);
    if (!condition)
        ++g_failures;
}

static void checkNoError(NeoGridLastErrorFunction lastError, const char *call)
{
    const char *message = lastError();
    if (message) {
        printf("FAIL %s: %s\n", call, message);
        ++g_failures;
    } else {
        printf("ok   %s\n", call);
    }
    checkWords(call);
    fflush(stdout);
}

/* A visible top-level window of this thread with exactly this title. */
struct Search {
    const wchar_t *title;
    HWND found;
};

static BOOL CALLBACK matchTitle(HWND window, LPARAM data)
{
    struct Search *search = (struct Search *)data;
    wchar_t title[256];
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 256) > 0 && wcscmp(title, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

static HWND findWindow(const wchar_t *title)
{
    struct Search search = {title, NULL};
    EnumThreadWindows(GetCurrentThreadId(), matchTitle, (LPARAM)&search);
    return search.found;
}

static int isQtWindowClass(HWND window)
{
    wchar_t name[128];
    return GetClassNameW(window, name, 128) > 0 && (wcsncmp(name, L"Qt", 2) == 0 || wcsstr(name, L"QEventDispatcher"));
}

/* Windows of Qt's classes still on this thread, message-only ones included. */
static int qtWindowsLeft(void)
{
    int count = 0;
    HWND parents[2] = {NULL, HWND_MESSAGE};
    for (int p = 0; p < 2; ++p) {
        HWND window = NULL;
        while ((window = FindWindowExW(parents[p], window, NULL, NULL)) != NULL) {
            wchar_t name[128];
            DWORD process = 0;
            if (GetWindowThreadProcessId(window, &process) != GetCurrentThreadId())
                continue;
            if (GetClassNameW(window, name, 128) > 0 && (wcsncmp(name, L"Qt", 2) == 0 || wcsstr(name, L"QEventDispatcher"))) {
                printf("     left behind: a window of class %ls\n", name);
                ++count;
            }
        }
    }
    return count;
}

/* Keys as a user types them: Alt+letter when `alt`. */
static void typeKey(WORD key, int alt)
{
    INPUT input[4];
    int n = 0;
    memset(input, 0, sizeof input);
    if (alt) {
        input[n].type = INPUT_KEYBOARD;
        input[n++].ki.wVk = VK_MENU;
    }
    input[n].type = INPUT_KEYBOARD;
    input[n++].ki.wVk = key;
    input[n].type = INPUT_KEYBOARD;
    input[n].ki.wVk = key;
    input[n++].ki.dwFlags = KEYEVENTF_KEYUP;
    if (alt) {
        input[n].type = INPUT_KEYBOARD;
        input[n].ki.wVk = VK_MENU;
        input[n++].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput((UINT)n, input, sizeof(INPUT));
}

/* Messages sent to the host's window while its loop had handed a message to
 * one of Qt's windows run inside that window's procedure: under the module's words. */
static int g_dispatchingToQt = 0;
static int g_seenInsideQt = 0;

/* A VCL application's loop (TApplication.ProcessMessage -> IsKeyMsg): a key
 * message goes first to the nearest window of the host's up its parent chain
 * (a window owned by the main form has it as its parent in Delphi 2007+),
 * and a form takes Tab, arrows, Enter, Esc and its mnemonics (Alt+letter):
 * such a message never reaches its target. */
static int g_vclLoop = 0;
static int g_keysTakenByTheForm = 0;
static int g_keysForQtInHostLoop = 0;

static int isHostWindow(HWND window)
{
    wchar_t name[64];
    return GetClassNameW(window, name, 64) > 0 && wcscmp(name, L"NeoGridTestHost") == 0;
}

static HWND nearestHostWindow(HWND window)
{
    while (window) {
        if (isHostWindow(window))
            return window;
        HWND up = GetParent(window);
        window = up ? up : GetWindow(window, GW_OWNER);
    }
    return NULL;
}

static int formTakes(const MSG *msg)
{
    if (msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR)
        return 1; /* mnemonics and menu keys */
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        switch (msg->wParam) {
        case VK_TAB: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RETURN: case VK_ESCAPE:
            return 1;
        }
    }
    return 0;
}

/* A WM_QUIT the host's own loop retrieved, and its code. */
static int g_quitSeen = 0;
static WPARAM g_quitCode = 0;

/* The exports the host's timers call while a loop of the module's runs. */
static LibExitFunction g_libExit = NULL;
static DBSyncXEFunction g_dbSync = NULL;
static SetEmpresaFunction g_setEmpresa = NULL;
static NeoGridLastErrorWFunction g_lastErrorWide = NULL;
/* A second top-level window of the host's (as an ERP has several forms). */
static HWND g_otherWindow = NULL;

static void checkBusy(const char *call, const char *during)
{
    const NeoGridWideChar *message = g_lastErrorWide();
    char text[240];
    snprintf(text, sizeof text, "%s while %s is refused: the module is busy", call, during);
    check(message && wcsstr(message, L"O m\u00f3dulo est\u00e1 ocupado") != NULL, text);
}

/* The host's own timer, retrieved by a loop of the module's, runs under the
 * host's own words, as under the host's own loop. */
static void checkHostWordsInside(const char *where)
{
    unsigned short x87 = 0;
    unsigned int mxcsr = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(x87));
    __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
    char text[240];
    snprintf(text, sizeof text, "the host's timer during %s runs under the host's own words (x87 %04X MXCSR %08X)", where, x87, mxcsr);
    check(x87 == g_hostX87 && (mxcsr & ~0x3Fu) == (g_hostMxcsr & ~0x3Fu), text);
}

#ifdef _WIN64
/* A division by zero in the host's code must trap under its words (MXCSR
 * $1900), as its exception handling expects: counted here, then masked in
 * the trapping context so that the division runs again and gives INF. The
 * emulated 32-bit processor raises no floating-point exception, hence 64-bit only. */
static volatile LONG g_divideTraps = 0;

static LONG CALLBACK countDivideTrap(EXCEPTION_POINTERS *e)
{
    const DWORD code = e->ExceptionRecord->ExceptionCode;
    if (code != STATUS_FLOAT_DIVIDE_BY_ZERO && code != STATUS_FLOAT_MULTIPLE_TRAPS)
        return EXCEPTION_CONTINUE_SEARCH;
    ++g_divideTraps;
    e->ContextRecord->MxCsr |= 0x200;
    e->ContextRecord->FltSave.MxCsr |= 0x200;
    return EXCEPTION_CONTINUE_EXECUTION;
}

static void checkDivisionTraps(const char *where)
{
    volatile double zero = 0.0;
    volatile double one = 1.0;
    PVOID handler = AddVectoredExceptionHandler(1, countDivideTrap);
    const LONG before = g_divideTraps;
    volatile double result = one / zero;
    (void)result;
    RemoveVectoredExceptionHandler(handler);
    __asm__ __volatile__("ldmxcsr %0" : : "m"(g_hostMxcsr));
    char text[240];
    snprintf(text, sizeof text, "a division by zero in the host's timer during %s traps", where);
    check(g_divideTraps == before + 1, text);
}
#endif

/* What every loop of the module's must do, as a modal VCL form does: its
 * window belongs to `owner`; the host's windows are disabled while it runs;
 * the host's calls from its timers are refused. */
static void checkModuleLoop(HWND window, HWND owner, const char *what)
{
    char text[240];
    snprintf(text, sizeof text, "%s belongs to %s", what,
             owner == g_hostWindow ? "the host's window" : owner == g_otherWindow ? "the host's other window" : "the module's window it came from");
    check(GetWindow(window, GW_OWNER) == owner, text);
    snprintf(text, sizeof text, "the host's windows are disabled while %s is open", what);
    check(!IsWindowEnabled(g_hostWindow) && !IsWindowEnabled(g_otherWindow), text);
    g_libExit();
    checkBusy("LibExit", what);
    g_setEmpresa(1);
    checkBusy("SetEmpresa", what);
    checkHostWordsInside(what);
#ifdef _WIN64
    checkDivisionTraps(what);
#endif
}

/* The host's own message loop, until `done` says so or the time is up. */
typedef int (*Step)(void);

static int runHostLoop(Step done, DWORD milliseconds, const char *what)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    int dispatched = 0;
    while (!done()) {
        if (GetTickCount64() > end) {
            printf("FAIL %s: not done within %lu ms\n", what, (unsigned long)milliseconds);
            ++g_failures;
            return 0;
        }
        MSG msg;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                g_quitSeen = 1;
                g_quitCode = msg.wParam;
                continue;
            }
            wchar_t name[64] = L"";
            if (msg.hwnd)
                GetClassNameW(msg.hwnd, name, 64);
            if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
                if (wcsncmp(name, L"Qt", 2) == 0)
                    ++g_keysForQtInHostLoop;
                if (g_vclLoop && nearestHostWindow(msg.hwnd) && formTakes(&msg)) {
                    ++g_keysTakenByTheForm;
                    continue;
                }
            }
            TranslateMessage(&msg);
            g_dispatchingToQt = wcsncmp(name, L"Qt", 2) == 0 || wcsstr(name, L"QEventDispatcher") != NULL;
            DispatchMessageW(&msg);
            g_dispatchingToQt = 0;
            ++dispatched;
            checkWords("a message the host's loop dispatched");
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
    }
    printf("ok   %s (%d messages through the host's loop)\n", what, dispatched);
    fflush(stdout);
    return 1;
}

/* The modeless console's script, one stage at a time, on a timer of the
 * host's: it goes on while a modal screen of the module runs its own loop.
 * The stages in the order the script passes them; each waits for what it
 * is named after, then acts. */
enum ConsoleStage {
    CONSOLE_UP,      /* Alt+D asks for the selected company's settings */
    SETTINGS_OPEN,   /* the supplier's search button, by keyboard */
    SEARCH_OPEN,     /* the search dialog closed with Esc */
    SEARCH_CLOSED,   /* "Nova Exportação" by keyboard */
    PERIOD_OPEN,     /* Alt+G generates today's files */
    PERIOD_BOXES,    /* its message boxes answered, then the settings closed */
    SETTINGS_CLOSED, /* the console closed */
    CONSOLE_CLOSED
};
static enum ConsoleStage g_stage = CONSOLE_UP;
static HWND g_console = NULL;
static int g_boxesAnswered = 0;

static void CALLBACK consoleScript(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    HWND settings = findWindow(kSettingsTitle);
    HWND period = findWindow(kPeriodTitle);
    switch (g_stage) {
    case CONSOLE_UP: /* the console is up: the keyboard asks for the selected company's settings */
        check(GetWindow(g_console, GW_OWNER) == g_hostWindow, "the modeless console belongs to the host's window");
        check(IsWindowEnabled(g_hostWindow) && IsWindowEnabled(g_otherWindow), "a modeless console leaves the host's windows enabled");
        SetForegroundWindow(g_console);
        typeKey('D', 1);
        printf("     Alt+D typed on the console\n");
        fflush(stdout);
        g_stage = SETTINGS_OPEN;
        break;
    case SETTINGS_OPEN: /* a modal screen opened from the host's loop */
        if (!settings)
            break;
        check(1, "Alt+D on the console opened the company's settings");
        checkModuleLoop(settings, g_console, "the settings screen opened from the modeless console");
        /* The supplier's search: Tab from "Grava" to its button, Space. */
        SetForegroundWindow(settings);
        for (int i = 0; i < 6; ++i)
            typeKey(VK_TAB, 0);
        typeKey(VK_SPACE, 0);
        g_stage = SEARCH_OPEN;
        break;
    case SEARCH_OPEN: /* the search dialog, over the settings screen: closed with Esc */
        if (!findWindow(kSearchTitle))
            break;
        check(1, "the supplier's search button opened the search dialog");
        checkModuleLoop(findWindow(kSearchTitle), settings, "the search dialog");
        SetForegroundWindow(findWindow(kSearchTitle));
        typeKey(VK_ESCAPE, 0);
        g_stage = SEARCH_CLOSED;
        break;
    case SEARCH_CLOSED: /* "Nova Exportação" by keyboard: from the supplier's field Tab to
             * the page tabs, Right to the history page, Tab into its grid,
             * Enter on to the button, Space. */
        if (findWindow(kSearchTitle) || !settings)
            break;
        SetForegroundWindow(settings);
        for (int i = 0; i < 4; ++i)
            typeKey(VK_TAB, 0);
        typeKey(VK_RIGHT, 0);
        typeKey(VK_TAB, 0);
        typeKey(VK_RETURN, 0);
        typeKey(VK_SPACE, 0);
        g_stage = PERIOD_OPEN;
        break;
    case PERIOD_OPEN: /* the period dialog: Alt+G generates today's files */
        if (!period)
            break;
        check(1, "\"Nova Exporta\u00e7\u00e3o\" opened the period dialog");
        checkModuleLoop(period, settings, "the period dialog");
        SetForegroundWindow(period);
        typeKey('G', 1);
        g_stage = PERIOD_BOXES;
        break;
    case PERIOD_BOXES: /* its message boxes (the confirmation, then the outcome) answered with Enter */
        if (period) {
            static HWND answered = NULL;
            HWND box = GetForegroundWindow();
            if (box && box != answered && box != period && box != settings && box != g_console && isQtWindowClass(box)) {
                answered = box;
                ++g_boxesAnswered;
                typeKey(VK_RETURN, 0);
            }
            break;
        }
        printf("     %d message boxes answered\n", g_boxesAnswered);
        check(g_boxesAnswered == 2, "the manual run asked for confirmation and reported its outcome");
        PostMessageW(settings, WM_CLOSE, 0, 0);
        g_stage = SETTINGS_CLOSED;
        break;
    case SETTINGS_CLOSED:
        if (settings)
            break;
        check(IsWindow(g_console) && IsWindowVisible(g_console), "the settings closed, the console still open");
        check(IsWindowEnabled(g_hostWindow) && IsWindowEnabled(g_otherWindow), "the host's windows enabled again once the settings closed");
        PostMessageW(g_console, WM_CLOSE, 0, 0);
        g_stage = CONSOLE_CLOSED;
        break;
    case CONSOLE_CLOSED:
        KillTimer(g_hostWindow, id);
        break;
    }
}

static int consoleClosed(void)
{
    return g_stage == CONSOLE_CLOSED && (!IsWindow(g_console) || !IsWindowVisible(g_console));
}

/* The modeless console under a VCL-like loop: the keys a form would take
 * (Tab, an arrow, Esc) and a mnemonic (Alt+D, "&Detalhes") typed on it. */
enum VclStage {
    VCL_CONSOLE_UP,    /* the keys a form takes, then Alt+D */
    VCL_SETTINGS_OPEN, /* the ERP quits while the settings screen runs its loop */
    VCL_QUIT_POSTED
};
static enum VclStage g_vclStage = VCL_CONSOLE_UP;

static void CALLBACK vclScript(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    HWND settings = findWindow(kSettingsTitle);
    switch (g_vclStage) {
    case VCL_CONSOLE_UP:
        SetForegroundWindow(g_console);
        typeKey(VK_TAB, 0);
        typeKey(VK_DOWN, 0);
        typeKey(VK_ESCAPE, 0);
        typeKey('D', 1);
        g_vclStage = VCL_SETTINGS_OPEN;
        break;
    case VCL_SETTINGS_OPEN: /* the ERP closes while the settings screen runs its loop */
        if (!settings)
            break;
        check(1, "Alt+D on the console opened the company's settings under the VCL-like loop");
        check(IsWindow(g_console) && IsWindowVisible(g_console), "Esc left the console open (it closes by its own buttons)");
        checkModuleLoop(settings, g_console, "the settings screen under the VCL-like loop");
        g_quitSeen = 0;
        PostQuitMessage(9);
        g_vclStage = VCL_QUIT_POSTED;
        break;
    case VCL_QUIT_POSTED:
        KillTimer(g_hostWindow, id);
        break;
    }
}

static int vclConsoleClosed(void)
{
    return g_vclStage == VCL_QUIT_POSTED && g_quitSeen && !findWindow(kSettingsTitle) && (!IsWindow(g_console) || !IsWindowVisible(g_console));
}

/* For a timer of the host's waiting for a window of the console's title
 * (the console, or a box of the module's, which bears the same title): the
 * window once it is up, its timer then stopped; NULL until then. */
static HWND consoleTitledWindowUp(UINT_PTR timer)
{
    HWND window = findWindow(kConsoleTitle);
    if (window)
        KillTimer(g_hostWindow, timer);
    return window;
}

/* The error box of a failed DBSyncXE, with the ERP closing while it is open. */
static int g_errorBoxes = 0;

static void CALLBACK errorBoxScript(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    HWND box = consoleTitledWindowUp(id); /* no console is open */
    if (!box)
        return;
    ++g_errorBoxes;
    checkModuleLoop(box, g_hostWindow, "the error box of a failed DBSyncXE");
    PostQuitMessage(9);
}

/* The host's timer closes the modal console once it is up; the console must
 * belong to this window of the host's. */
static HWND g_modalOwner = NULL;

static void CALLBACK closeModalConsole(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    HWND console = consoleTitledWindowUp(id);
    if (console) {
        checkModuleLoop(console, g_modalOwner, "the modal console");
        g_dbSync(0, 0, "SERVER NAME=x\r\n");
        checkBusy("DBSyncXE", "the modal console");
        check(IsWindow(console) && IsWindowVisible(console), "the modal console still open after the refused calls");
        PostMessageW(console, WM_CLOSE, 0, 0);
    }
}

/* The ERP closing while the modal console runs: its WM_QUIT. */
static void CALLBACK quitDuringModalConsole(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    if (consoleTitledWindowUp(id))
        PostQuitMessage(7);
}


/* A message Windows queues (retrieved by a loop and dispatched), not one it
 * sends from inside another window's procedure. */
static int isQueuedMessage(UINT message)
{
    return message == WM_PAINT || message == WM_TIMER || (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message >= WM_USER;
}

/* What Windows sends the host's window while a Qt window's procedure shows,
 * hides, activates or enables windows: it runs inside that procedure. */
static int isSentByQtsWindows(UINT message)
{
    switch (message) {
    case WM_ACTIVATE: case WM_NCACTIVATE: case WM_ACTIVATEAPP: case WM_ENABLE: case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: case WM_SETFOCUS: case WM_KILLFOCUS: case WM_CANCELMODE:
        return 1;
    }
    return 0;
}

/* Inside the host's own handling of a queued message (what Windows sends
 * the window meanwhile comes from the host's code, not from Qt's). */
static int g_insideHostQueued = 0;

static LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int queued = isQueuedMessage(message);
    if (g_dispatchingToQt) {
        ++g_seenInsideQt;
        if (queued || g_insideHostQueued)
            checkWords("a message of the host's window that a loop of the module's dispatched");
        else if (isSentByQtsWindows(message)) {
            char where[96];
            snprintf(where, sizeof where, "in the host's window (message %04X), sent from a Qt window's procedure", message);
            checkModuleWords(where);
        }
    }
    g_insideHostQueued += queued;
    const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
    g_insideHostQueued -= queued;
    return result;
}

static void *resolve(HMODULE library, const char *name)
{
    void *f = (void *)GetProcAddress(library, name);
    if (!f) {
        printf("FAIL the module does not export %s\n", name);
        ++g_failures;
    }
    return f;
}

/* The module's exports, loaded as the ERP loads them: LoadLibrary of the
 * full path, then GetProcAddress of each name. */
struct Module {
    HMODULE library;
    DBSyncXEFunction dbSync;
    SetEmpresaFunction setEmpresa;
    ExFIntegracaoNeoGridReridediFunction showConsole;
    LibExitFunction libExit;
    NeoGridLastErrorFunction lastError;
    NeoGridLastErrorWFunction lastErrorWide;
};

/* 1 with every export resolved; 0 (a failure said) otherwise. */
static int loadModule(const wchar_t *modulePath, struct Module *m)
{
    memset(m, 0, sizeof *m);
    m->library = LoadLibraryW(modulePath);
    if (!m->library) {
        printf("FAIL LoadLibrary: Windows error %lu\n", GetLastError());
        ++g_failures;
        return 0;
    }
    m->dbSync = (DBSyncXEFunction)resolve(m->library, "DBSyncXE");
    m->setEmpresa = (SetEmpresaFunction)resolve(m->library, "SetEmpresa");
    m->showConsole = (ExFIntegracaoNeoGridReridediFunction)resolve(m->library, "Ex_F_IntegracaoNeoGridReridedi");
    m->libExit = (LibExitFunction)resolve(m->library, "LibExit");
    m->lastError = (NeoGridLastErrorFunction)resolve(m->library, "NeoGridLastError");
    m->lastErrorWide = (NeoGridLastErrorWFunction)resolve(m->library, "NeoGridLastErrorW");
    g_libExit = m->libExit;
    g_dbSync = m->dbSync;
    g_setEmpresa = m->setEmpresa;
    g_lastErrorWide = m->lastErrorWide;
    return m->dbSync && m->setEmpresa && m->showConsole && m->libExit && m->lastError && m->lastErrorWide;
}

/* The modal console from the host's window in front, its timer closing it (closeModalConsole). */
static void showModalConsoleClosedByTimer(const struct Module *m, const char *what)
{
    SetForegroundWindow(g_hostWindow);
    g_modalOwner = g_hostWindow;
    SetTimer(g_hostWindow, 1, 200, closeModalConsole);
    m->showConsole(0, 1);
    checkNoError(m->lastError, what);
    KillTimer(g_hostWindow, 1);
}

/* A loader whose module is not beside it: clear errors, nothing else. */
static int missingModule(const wchar_t *modulePath)
{
    setHostWords();
    struct Module m;
    if (!loadModule(modulePath, &m))
        return 1;
    m.dbSync(0, 0, "SERVER NAME=x\r\n");
    checkWords("DBSyncXE");
    const char *message = m.lastError();
    printf("     DBSyncXE: %s\n", message ? message : "(no error)");
    check(message && strstr(message, "neogrid_reridedi_qt.dll") && strstr(message, "erro 126"),
          "DBSyncXE fails naming the missing module and the Windows error");
    /* A Pascal PAnsiChar is read in the ANSI code page (Windows-1252 here): "Não", not UTF-8's "NÃ£o". */
    check(message && strstr(message, "N\xE3o foi poss\xEDvel carregar") != NULL,
          "NeoGridLastError gives the message in the ANSI code page (Windows-1252)");
    const NeoGridWideChar *wide = m.lastErrorWide();
    check(wide && wcsstr(wide, L"N\u00e3o foi poss\u00edvel carregar") && wcsstr(wide, L"neogrid_reridedi_qt.dll"),
          "NeoGridLastErrorW gives the same message exactly in UTF-16");
    m.setEmpresa(1);
    checkWords("SetEmpresa");
    check(m.lastError() != NULL, "SetEmpresa fails too");
    m.libExit();
    checkWords("LibExit");
    check(m.lastError() == NULL, "LibExit has nothing to free");
    check(FreeLibrary(m.library), "FreeLibrary");
    return verdict();
}

/* A box of Windows' own (class #32770) on this thread, answered with OK
 * once its owner and the host's disabled windows are checked. */
static int g_nativeBoxes = 0;

static BOOL CALLBACK answerNativeBox(HWND window, LPARAM unused)
{
    (void)unused;
    wchar_t name[16];
    if (!IsWindowVisible(window) || GetClassNameW(window, name, 16) == 0 || wcscmp(name, L"#32770") != 0)
        return TRUE;
    ++g_nativeBoxes;
    check(GetWindow(window, GW_OWNER) == g_hostWindow, "the error box belongs to the host's window");
    check(!IsWindowEnabled(g_hostWindow) && !IsWindowEnabled(g_otherWindow), "the host's windows are disabled while the box is open");
    g_setEmpresa(1);
    checkBusy("SetEmpresa", "the error box");
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

static void CALLBACK answerNativeBoxes(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)id;
    (void)time;
    EnumThreadWindows(GetCurrentThreadId(), answerNativeBox, 0);
}

/* A package without Qt's platform plugin: Qt would end the process; the
 * module reports it instead, in its message and a box of Windows' own. */
static int noPlatformPlugin(const wchar_t *modulePath, const char *block)
{
    setHostWords();
    struct Module m;
    if (!loadModule(modulePath, &m))
        return 1;
    SetForegroundWindow(g_hostWindow);
    SetTimer(g_hostWindow, 6, 200, answerNativeBoxes);
    m.dbSync(0, 0, block);
    checkWords("DBSyncXE");
    const NeoGridWideChar *wide = m.lastErrorWide();
    printf("     DBSyncXE: %ls\n", wide ? wide : L"(no error)");
    check(wide && wcsstr(wide, L"plugin de plataforma do Qt") && wcsstr(wide, L"qwindows.dll"),
          "DBSyncXE fails naming Qt's missing platform plugin");
    check(g_nativeBoxes == 1, "the failure was shown in a box");
    m.showConsole(0, 1);
    checkWords("Ex_F_IntegracaoNeoGridReridedi");
    check(m.lastError() != NULL, "the console cannot be shown either, and the host goes on");
    KillTimer(g_hostWindow, 6);
    check(IsWindowEnabled(g_hostWindow) && IsWindowEnabled(g_otherWindow), "the host's windows enabled again");
    m.libExit();
    checkNoError(m.lastError, "LibExit");
    check(qtWindowsLeft() == 0, "no window of the module left after LibExit");
    check(FreeLibrary(m.library), "FreeLibrary");
    checkWords("FreeLibrary");
    return verdict();
}

/* Another component of the ERP loaded a DLL of the package's name from its
 * own folder first: the module refuses to bind to it, with a message. */
static int decoyLoadedFirst(const wchar_t *modulePath, const wchar_t *decoyPath)
{
    setHostWords();
    HMODULE decoy = LoadLibraryW(decoyPath);
    check(decoy != NULL, "the decoy DLL is loaded first, from a folder of its own");
    const wchar_t *name = wcsrchr(decoyPath, L'\\');
    name = name ? name + 1 : decoyPath;
    struct Module m;
    if (!loadModule(modulePath, &m))
        return 1;
    m.dbSync(0, 0, "SERVER NAME=x\r\n");
    checkWords("DBSyncXE");
    const NeoGridWideChar *wide = m.lastErrorWide();
    printf("     DBSyncXE: %ls\n", wide ? wide : L"(no error)");
    check(wide && wcsstr(wide, name) && wcsstr(wide, L"j\u00e1 est\u00e1 carregada") && wcsstr(wide, L"decoy"),
          "DBSyncXE fails naming the DLL and the folder of the copy already loaded");
    check(GetModuleHandleW(L"neogrid_reridedi_qt.dll") == NULL, "the module was not loaded against the foreign copy");
    m.libExit();
    checkNoError(m.lastError, "LibExit");
    check(FreeLibrary(m.library), "FreeLibrary");
    FreeLibrary(decoy);
    checkWords("FreeLibrary");
    return verdict();
}

/* The ERP's auto-logout during a call: from its timer, LibExit (refused: the
 * console is open) and FreeLibrary. The library must stay while the call
 * runs and leave once it has returned. */
static HMODULE g_unloading = NULL;

static void CALLBACK unloadDuringConsole(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    HWND console = consoleTitledWindowUp(id);
    if (!console)
        return;
    g_libExit();
    checkBusy("LibExit", "the modal console");
    check(FreeLibrary(g_unloading), "FreeLibrary from the host's timer while the console is open");
    check(GetModuleHandleW(L"neogrid_reridedi.dll") != NULL, "the library stays while its call runs");
    PostMessageW(console, WM_CLOSE, 0, 0);
}

static int unloadDuringCall(const wchar_t *modulePath, const char *block)
{
    setHostWords();
    struct Module m;
    if (!loadModule(modulePath, &m))
        return 1;
    m.dbSync(0, 0, block);
    checkNoError(m.lastError, "DBSyncXE");
    g_unloading = m.library;
    SetForegroundWindow(g_hostWindow);
    SetTimer(g_hostWindow, 7, 200, unloadDuringConsole);
    m.showConsole(0, 1); /* returns through the library's last FreeLibrary */
    KillTimer(g_hostWindow, 7);
    checkWords("the call during which the host freed the library");
    check(GetModuleHandleW(L"neogrid_reridedi.dll") == NULL, "the library left once its call had returned");
    check(IsWindowEnabled(g_hostWindow) && IsWindowEnabled(g_otherWindow), "the host's windows enabled again");
    return verdict();
}

/* The whole of a text file, or NULL. */
static char *readWholeFile(const char *path)
{
    FILE *f = path ? fopen(path, "rb") : NULL;
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    char *text = (char *)calloc(1, (size_t)size + 1);
    if (text && fread(text, 1, (size_t)size, f) != (size_t)size) {
        free(text);
        text = NULL;
    }
    fclose(f);
    return text;
}

/* The ORACLE driver through the client double in the host's folder. */
static int oracleThroughDouble(const wchar_t *modulePath, const char *block, double company)
{
    setHostWords();
    struct Module m;
    if (!loadModule(modulePath, &m))
        return 1;
    m.dbSync(0, 0, block);
    checkNoError(m.lastError, "DBSyncXE with the ORACLE driver, through the client double");
    m.setEmpresa(company);
    checkNoError(m.lastError, "SetEmpresa");
    showModalConsoleClosedByTimer(&m, "Ex_F_IntegracaoNeoGridReridedi modal, its companies from the double");
    m.libExit();
    checkNoError(m.lastError, "LibExit");
    check(FreeLibrary(m.library), "FreeLibrary");
    checkWords("FreeLibrary");

    char *log = readWholeFile(getenv("NEOGRID_OCI_DOUBLE_LOG"));
    check(log != NULL, "the double's log was written");
    if (log) {
        check(strstr(log, "\nlogon ") != NULL, "the session logged on through the double in the ERP's folder");
        check(strstr(log, "\nprepare select e.codigo_empresa") != NULL && strstr(log, "\nfetch ") != NULL,
              "the console's companies were queried and fetched");
        check(strstr(log, "unscripted") == NULL, "every statement had its answer in the script");
        check(strstr(log, "\nfree environment") != NULL, "the client's environment was given back");
        check(strstr(log, "under-loader-lock") == NULL, "nothing of the client ran under the loader's lock");
        free(log);
    }
    return verdict();
}

/* The checks' copy of the module throws in the entry named here; NULL disarms it. */
static void injectFault(const wchar_t *entry)
{
    SetEnvironmentVariableW(L"NEOGRID_INJECT_FAULT", entry);
}

static void checkInjectedFault(NeoGridLastErrorWFunction lastErrorWide, const char *call)
{
    const NeoGridWideChar *message = lastErrorWide();
    char text[160];
    snprintf(text, sizeof text, "%s: the exception thrown before its guard is its last error", call);
    check(message && wcsstr(message, L"falha injetada pelos testes") != NULL, text);
    checkWords(call);
}

static int consoleGone(void)
{
    return !IsWindow(g_console) || !IsWindowVisible(g_console);
}

static int injectedFaults(const wchar_t *modulePath, const char *block, double company)
{
    setHostWords();
    struct Module m;
    if (!loadModule(modulePath, &m))
        return 1;

    injectFault(L"export");
    m.dbSync(0, 0, block);
    checkInjectedFault(m.lastErrorWide, "DBSyncXE");
    m.setEmpresa(company);
    checkInjectedFault(m.lastErrorWide, "SetEmpresa");
    m.showConsole(0, 1);
    checkInjectedFault(m.lastErrorWide, "Ex_F_IntegracaoNeoGridReridedi");
    m.libExit();
    checkInjectedFault(m.lastErrorWide, "LibExit");
    injectFault(NULL);

    m.dbSync(0, 0, block);
    checkNoError(m.lastError, "DBSyncXE, nothing injected");
    m.setEmpresa(company);
    checkNoError(m.lastError, "SetEmpresa, nothing injected");
    m.showConsole(0, 0);
    checkNoError(m.lastError, "Ex_F_IntegracaoNeoGridReridedi modeless, nothing injected");
    g_console = findWindow(kConsoleTitle);
    check(g_console != NULL, "the modeless console is shown");

    /* A message to the console's window: lost in its procedure, which returns. */
    injectFault(L"window");
    const LRESULT answer = SendMessageW(g_console, WM_NULL, 0, 0);
    injectFault(NULL);
    check(answer == 0 && IsWindow(g_console), "a fault in the module's window procedure ends there");
    checkWords("a message whose window procedure threw");

    /* A message of the host's own, retrieved by its loop through the module's message hook. */
    injectFault(L"message");
    PostMessageW(g_hostWindow, WM_APP + 1, 0, 0);
    MSG msg;
    const BOOL retrieved = PeekMessageW(&msg, g_hostWindow, WM_APP + 1, WM_APP + 1, PM_REMOVE);
    injectFault(NULL);
    check(retrieved && msg.message == WM_APP + 1, "a fault in the module's message hook leaves the host's message as it was");
    checkWords("a message whose hook threw");

    /* A window of the host's, created through the module's creation hook. */
    injectFault(L"creation");
    HWND probe = CreateWindowExW(0, L"NeoGridTestHost", L"ERP - sonda", WS_OVERLAPPED, 0, 0, 100, 100, NULL, NULL,
                                 GetModuleHandleW(NULL), NULL);
    injectFault(NULL);
    check(probe != NULL, "a fault in the module's creation hook leaves the host's window created");
    checkWords("a window whose creation hook threw");
    if (probe)
        DestroyWindow(probe);

    /* The module goes on: the console closes from the host's loop, and the library leaves. */
    if (g_console) {
        PostMessageW(g_console, WM_CLOSE, 0, 0);
        runHostLoop(consoleGone, 30000, "the console closed on the host's loop after the faults");
    }
    m.libExit();
    checkNoError(m.lastError, "LibExit");
    check(qtWindowsLeft() == 0, "no window of the module left after LibExit");
    check(FreeLibrary(m.library), "FreeLibrary");
    checkWords("FreeLibrary");
    return verdict();
}

/* The parameter block as the ERP's AnsiString holds it: in the ANSI code
 * page (UTF-8 where Windows uses UTF-8 for it), lines ended by CR LF. */
static void parameterBlock(char *block, size_t size, const wchar_t *server, const wchar_t *user, const wchar_t *password)
{
    wchar_t wide[1024];
    _snwprintf(wide, sizeof wide / sizeof *wide, L"SERVER NAME=%ls\r\nUSER NAME=%ls\r\nPASSWORD=%ls\r\nDEFAULT COMPANY=1\r\n",
               server, user, password);
    wide[sizeof wide / sizeof *wide - 1] = L'\0';
    if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, block, (int)size, NULL, NULL))
        block[0] = '\0';
}

static int hasNonAscii(const char *text)
{
    for (; text && *text; ++text)
        if ((unsigned char)*text >= 0x80)
            return 1;
    return 0;
}

static void CALLBACK closeErrorBox(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)time;
    HWND box = consoleTitledWindowUp(id);
    if (box) {
        ++g_errorBoxes;
        PostMessageW(box, WM_CLOSE, 0, 0);
    }
}

/* The box of the module's last resort: its text kept, its owner checked, closed. */
static wchar_t g_lastResortText[1024];

static BOOL CALLBACK answerLastResortBox(HWND window, LPARAM unused)
{
    (void)unused;
    wchar_t name[16];
    if (!IsWindowVisible(window) || GetClassNameW(window, name, 16) == 0 || wcscmp(name, L"#32770") != 0)
        return TRUE;
    ++g_nativeBoxes;
    GetDlgItemTextW(window, 0xFFFF, g_lastResortText, 1024);
    check(GetWindow(window, GW_OWNER) == g_hostWindow, "the last resort's box belongs to the host's window");
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

static void CALLBACK answerLastResortBoxes(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    (void)window;
    (void)message;
    (void)id;
    (void)time;
    EnumThreadWindows(GetCurrentThreadId(), answerLastResortBox, 0);
}

static int injectedFaultFired(const wchar_t *entry)
{
    wchar_t fired[32] = L"";
    GetEnvironmentVariableW(L"NEOGRID_INJECT_FAULT_FIRED", fired, 32);
    return wcscmp(fired, entry) == 0;
}

/* Faults inside Qt's own dispatch of a message, outside every handler of the
 * module's: an exception (caught by the window's guard), then std::terminate
 * (a noexcept function throwing), which the module's last resort brings back
 * to the call that was running: a box says
 * the module is disabled, the call returns, every later call is refused, and
 * the host goes on with its windows enabled and its words. inCall: the
 * terminate comes inside an export (the modal console starting), otherwise
 * inside a message the host's loop sends to the modeless console. */
static int uncatchableFaults(const wchar_t *modulePath, const char *block, double company, int inCall)
{
    setHostWords();
    struct Module m;
    if (!loadModule(modulePath, &m))
        return 1;
    m.dbSync(0, 0, block);
    checkNoError(m.lastError, "DBSyncXE");
    m.setEmpresa(company);
    checkNoError(m.lastError, "SetEmpresa");
    g_nativeBoxes = 0;
    g_lastResortText[0] = L'\0';
    SetForegroundWindow(g_hostWindow);
    SetTimer(g_hostWindow, 8, 200, answerLastResortBoxes);
    if (inCall) {
        injectFault(L"uncatchable");
        m.showConsole(0, 1);
        injectFault(NULL);
        check(injectedFaultFired(L"uncatchable"), "std::terminate came inside Qt's dispatch, inside the export");
        checkWords("the export whose Qt dispatch called std::terminate");
    } else {
        m.showConsole(0, 0);
        checkNoError(m.lastError, "Ex_F_IntegracaoNeoGridReridedi modeless");
        g_console = findWindow(kConsoleTitle);
        check(g_console != NULL, "the modeless console is shown");

        injectFault(L"qt");
        SendMessageW(g_console, WM_NULL, 0, 0);
        injectFault(NULL);
        check(injectedFaultFired(L"qt"), "the exception was thrown inside Qt's dispatch of the message");
        checkWords("a message whose dispatch inside Qt threw");
        const int goesOn = g_nativeBoxes == 0;
        printf("     after an exception inside Qt's dispatch: %s\n",
               goesOn ? "the window's guard caught it, the module goes on" : "the module's last resort disabled it");
        /* Qt's procedure called directly, with no frame of user32's that 32-bit unwinding cannot pass. */
        check(goesOn, "the exception thrown inside Qt's dispatch ends in the window's guard; the module goes on");
        if (goesOn) {
            m.setEmpresa(company);
            checkNoError(m.lastError, "SetEmpresa after the exception inside Qt's dispatch");
            injectFault(L"uncatchable");
            SendMessageW(g_console, WM_NULL, 0, 0);
            injectFault(NULL);
            check(injectedFaultFired(L"uncatchable"), "std::terminate came inside Qt's dispatch of the message");
            checkWords("the message whose Qt dispatch called std::terminate");
        }
    }
    KillTimer(g_hostWindow, 8);
    printf("     the box: %ls\n", g_lastResortText);
    check(g_nativeBoxes == 1 && wcsstr(g_lastResortText, L"desativado") && wcsstr(g_lastResortText, L"falha injetada pelos testes"),
          "a box of Windows' own says the module was disabled, and why");
    if (inCall) {
        const NeoGridWideChar *message = m.lastErrorWide();
        check(message && wcsstr(message, L"desativado"), "the export that met it returns, failed with the reason");
    }
    check(findWindow(kConsoleTitle) == NULL, "no window of the module's is left shown");
    check(IsWindowEnabled(g_hostWindow) && IsWindowEnabled(g_otherWindow), "the host's windows are enabled");

    m.setEmpresa(company);
    const NeoGridWideChar *refused = m.lastErrorWide();
    check(refused && wcsstr(refused, L"desativado"), "a later SetEmpresa is refused: the module is disabled");
    m.showConsole(0, 1);
    check(m.lastError() != NULL && findWindow(kConsoleTitle) == NULL, "a later console is refused and shows nothing");
    m.libExit();
    check(m.lastError() != NULL, "LibExit is refused: nothing of the module's is freed under what it abandoned");
    checkWords("the calls after the last resort");

    /* The host's own loop goes on. */
    PostMessageW(g_hostWindow, WM_APP + 2, 0, 0);
    MSG msg;
    check(PeekMessageW(&msg, g_hostWindow, WM_APP + 2, WM_APP + 2, PM_REMOVE) && msg.message == WM_APP + 2,
          "the host's loop goes on");
    return verdict();
}

/* A login with accents, under Windows' ANSI code page 65001: the block comes
 * in UTF-8 and must reach the server as the user typed it; the error goes
 * back in UTF-8 too, the same text as NeoGridLastErrorW's. */
static int accentedLogin(const wchar_t *modulePath, const wchar_t *server, const wchar_t *user, const wchar_t *password)
{
    printf("     ANSI code page %u\n", GetACP());
    check(GetACP() == CP_UTF8, "Windows' ANSI code page is UTF-8 (65001)");
    char block[2048];
    parameterBlock(block, sizeof block, server, user, password);
    check(hasNonAscii(block), "the parameter block holds accented letters");
    setHostWords();
    struct Module m;
    if (!loadModule(modulePath, &m))
        return 1;
    m.dbSync(0, 0, block);
    checkNoError(m.lastError, "DBSyncXE with an accented user and password in UTF-8");

    /* The same user with a wrong password: refused, in a box, in the host's code page. */
    wchar_t wrong[256];
    _snwprintf(wrong, sizeof wrong / sizeof *wrong, L"%ls\u00e7", password);
    wrong[sizeof wrong / sizeof *wrong - 1] = L'\0';
    parameterBlock(block, sizeof block, server, user, wrong);
    g_errorBoxes = 0;
    SetForegroundWindow(g_hostWindow);
    SetTimer(g_hostWindow, 7, 200, closeErrorBox);
    m.dbSync(0, 0, block);
    KillTimer(g_hostWindow, 7);
    checkWords("DBSyncXE refused");
    check(g_errorBoxes == 1, "the refused login showed its error box");
    const char *narrow = m.lastError();
    const NeoGridWideChar *wide = m.lastErrorWide();
    printf("     DBSyncXE: %ls\n", wide ? wide : L"(no error)");
    char expected[4096] = "";
    if (wide)
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, expected, sizeof expected, NULL, NULL);
    check(narrow && wide && wcsstr(wide, user) != NULL, "the refusal names the user as typed");
    check(narrow && hasNonAscii(narrow) && strcmp(narrow, expected) == 0,
          "NeoGridLastError gives the refusal in UTF-8, as NeoGridLastErrorW");

    m.libExit();
    checkNoError(m.lastError, "LibExit");
    check(FreeLibrary(m.library), "FreeLibrary");
    checkWords("FreeLibrary");
    return verdict();
}

int main(void)
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc == 3 && wcscmp(argv[2], L"--missing-module") == 0)
        return missingModule(argv[1]);
    const int decoy = argv && argc == 4 && wcscmp(argv[2], L"--decoy") == 0;
    const int faults = argv && argc == 6 && wcscmp(argv[5], L"--faults") == 0;
    const int oracle = argv && argc == 6 && wcscmp(argv[5], L"--oracle-double") == 0;
    const int noPlatform = argv && argc == 6 && wcscmp(argv[5], L"--no-platform-plugin") == 0;
    const int unload = argv && argc == 6 && wcscmp(argv[5], L"--unload-during-call") == 0;
    const int ansiLogin = argv && argc == 6 && wcscmp(argv[5], L"--ansi-login") == 0;
    const int uncatchable = argv && argc == 6 && wcscmp(argv[5], L"--uncatchable") == 0;
    const int uncatchableInCall = argv && argc == 6 && wcscmp(argv[5], L"--uncatchable-in-call") == 0;
    if (!argv || (argc != 5 && !faults && !oracle && !noPlatform && !unload && !decoy && !ansiLogin && !uncatchable
                  && !uncatchableInCall)) {
        fprintf(stderr, "usage: neogrid-test-host MODULE SERVER USER COMPANY [--faults | --oracle-double | --no-platform-plugin"
                        " | --unload-during-call | --ansi-login | --uncatchable | --uncatchable-in-call]"
                        " (password: NEOGRID_PASSWORD)\n"
                        "       neogrid-test-host MODULE --missing-module\n"
                        "       neogrid-test-host MODULE --decoy DLL\n");
        return 2;
    }
    if (decoy)
        return decoyLoadedFirst(argv[1], argv[3]);
    const wchar_t *modulePath = argv[1];
    const wchar_t *password = _wgetenv(L"NEOGRID_PASSWORD");
    char block[2048];
    parameterBlock(block, sizeof block, argv[2], argv[3], password ? password : L"");
    const double company = _wtof(argv[4]);

    WNDCLASSW windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = hostProcedure;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"NeoGridTestHost";
    RegisterClassW(&windowClass);
    g_hostWindow = CreateWindowExW(0, L"NeoGridTestHost", L"ERP", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, NULL, NULL,
                                   windowClass.hInstance, NULL);
    ShowWindow(g_hostWindow, SW_SHOW);
    g_otherWindow = CreateWindowExW(0, L"NeoGridTestHost", L"ERP - outra janela", WS_OVERLAPPEDWINDOW, 420, 0, 300, 200, NULL,
                                    NULL, windowClass.hInstance, NULL);
    ShowWindow(g_otherWindow, SW_SHOWNOACTIVATE);
    SetForegroundWindow(g_hostWindow);

    if (faults || oracle || noPlatform || unload || ansiLogin || uncatchable || uncatchableInCall) {
        const int status = faults                          ? injectedFaults(modulePath, block, company)
                           : uncatchable || uncatchableInCall ? uncatchableFaults(modulePath, block, company, uncatchableInCall)
                           : oracle     ? oracleThroughDouble(modulePath, block, company)
                           : noPlatform ? noPlatformPlugin(modulePath, block)
                           : unload     ? unloadDuringCall(modulePath, block)
                                        : accentedLogin(modulePath, argv[2], argv[3], password ? password : L"");
        DestroyWindow(g_otherWindow);
        DestroyWindow(g_hostWindow);
        return status;
    }

    wchar_t directoryBefore[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, directoryBefore);
    setHostWords();

    for (int round = 1; round <= 2; ++round) {
        printf("-- round %d\n", round);
        struct Module m;
        if (!loadModule(modulePath, &m))
            return 1;
        checkWords("LoadLibrary");

        m.dbSync(0, 0, block);
        checkNoError(m.lastError, "DBSyncXE");
        m.setEmpresa(company);
        checkNoError(m.lastError, "SetEmpresa");

        if (round == 1) {
            const ULONGLONG started = GetTickCount64();
            m.showConsole(0, 0);
            const ULONGLONG took = GetTickCount64() - started;
            checkNoError(m.lastError, "Ex_F_IntegracaoNeoGridReridedi modeless");
            g_console = findWindow(kConsoleTitle);
            printf("     the modeless call returned in %llu ms\n", took);
            check(g_console != NULL, "the modeless console is shown when the call returns");
            if (g_console) {
                g_stage = CONSOLE_UP;
                SetTimer(g_hostWindow, 2, 300, consoleScript);
                runHostLoop(consoleClosed, 60000, "the modeless console driven and closed on the host's loop");
                KillTimer(g_hostWindow, 2);
                printf("     %d messages reached the host's window from inside Qt's windows\n", g_seenInsideQt);
                check(g_seenInsideQt > 0, "the host's window was called from inside Qt's windows (their guard observed)");
            }

            showModalConsoleClosedByTimer(&m, "Ex_F_IntegracaoNeoGridReridedi modal, closed by the host's timer");
            check(IsWindowEnabled(g_hostWindow), "the host's window is enabled again once the modal console closed");
            check(IsWindowEnabled(g_otherWindow), "the host's other window is enabled again");
            check(GetForegroundWindow() == g_hostWindow, "the host's window is active again");

            /* The modal console with no active window on the host's thread
             * (another program in front, or a call from the host's timer):
             * the window the host hands in becomes the console's owner. */
            SetActiveWindow(NULL);
            check(GetActiveWindow() == NULL, "the host's thread has no active window");
            g_modalOwner = g_otherWindow;
            SetTimer(g_hostWindow, 1, 200, closeModalConsole);
            m.showConsole((int32_t)(intptr_t)g_otherWindow, 1);
            checkNoError(m.lastError, "Ex_F_IntegracaoNeoGridReridedi modal, no active window, the host's window handed in");
            KillTimer(g_hostWindow, 1);
            check(IsWindowEnabled(g_hostWindow) && IsWindowEnabled(g_otherWindow), "the host's windows enabled again");

            /* WM_QUIT inside the module's loop: the console closes and the quit reaches the host's loop. */
            SetForegroundWindow(g_hostWindow);
            SetTimer(g_hostWindow, 3, 200, quitDuringModalConsole);
            m.showConsole(0, 1);
            checkNoError(m.lastError, "Ex_F_IntegracaoNeoGridReridedi modal, the ERP closing meanwhile");
            KillTimer(g_hostWindow, 3);
            MSG quit;
            const BOOL quitPosted = PeekMessageW(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE);
            check(quitPosted && quit.wParam == 7, "the host's WM_QUIT reaches its own loop again, with its exit code");
            check(findWindow(kConsoleTitle) == NULL, "the console closed with the ERP");
        }

        if (round == 2) {
            /* The same console under a loop that routes keys as a VCL application does. */
            g_vclLoop = 1;
            g_keysForQtInHostLoop = 0;
            g_keysTakenByTheForm = 0;
            SetForegroundWindow(g_hostWindow);
            m.showConsole(0, 0);
            checkNoError(m.lastError, "Ex_F_IntegracaoNeoGridReridedi modeless, VCL-like loop");
            g_console = findWindow(kConsoleTitle);
            check(g_console != NULL, "the modeless console is shown");
            if (g_console) {
                g_vclStage = VCL_CONSOLE_UP;
                SetTimer(g_hostWindow, 4, 300, vclScript);
                runHostLoop(vclConsoleClosed, 60000, "the modeless console keyed and closed under the VCL-like loop");
                KillTimer(g_hostWindow, 4);
            }
            printf("     %d key messages for Qt's windows reached the host's loop, %d taken by the host's form\n",
                   g_keysForQtInHostLoop, g_keysTakenByTheForm);
            check(g_keysForQtInHostLoop == 0, "no key typed on the module's windows reached the host's loop");
            printf("     the host's loop retrieved WM_QUIT %d with code %lu\n", g_quitSeen, (unsigned long)g_quitCode);
            check(g_quitSeen && g_quitCode == 9, "PostQuitMessage(9) inside the settings screen reached the host's loop, with its code");
            g_vclLoop = 0;

            /* A DBSyncXE that fails: its error box, the ERP closing while it is open. */
            g_errorBoxes = 0;
            SetForegroundWindow(g_hostWindow);
            SetTimer(g_hostWindow, 5, 200, errorBoxScript);
            m.dbSync(0, 0, "SERVER NAME=postgresql://127.0.0.1:1/telka\r\nUSER NAME=ninguem\r\n");
            KillTimer(g_hostWindow, 5);
            checkWords("DBSyncXE that failed");
            check(g_errorBoxes == 1, "the failed DBSyncXE showed its error box");
            const NeoGridLastErrorWFunction wideError = m.lastErrorWide;
            check(wideError() && wcsstr(wideError(), L"conectar") != NULL,
                  "DBSyncXE's own failure is its last error, not the calls refused while its box was open");
            MSG quit;
            const BOOL quitPosted = PeekMessageW(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE);
            check(quitPosted && quit.wParam == 9, "PostQuitMessage(9) inside the error box reached the host's loop, with its code");
            check(IsWindowEnabled(g_hostWindow) && IsWindowEnabled(g_otherWindow), "the host's windows enabled again after the box");
        }

        m.libExit();
        checkNoError(m.lastError, "LibExit");
        check(qtWindowsLeft() == 0, "no window of the module left after LibExit");
        check(FreeLibrary(m.library), "FreeLibrary");
        checkWords("FreeLibrary");
    }

    wchar_t directoryAfter[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, directoryAfter);
    check(wcscmp(directoryBefore, directoryAfter) == 0, "the host's current directory unchanged");
    DestroyWindow(g_otherWindow);
    DestroyWindow(g_hostWindow);
    return verdict();
}
