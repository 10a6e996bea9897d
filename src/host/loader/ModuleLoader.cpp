// neogrid_reridedi.dll: the library the ERP host loads, with a plain
// LoadLibrary of its full path from the ERP's plug-in folder.
//
// Windows looks for a DLL's imports in the host's folder, the system folders,
// the current directory and PATH, never in the DLL's own folder, so a module
// that imported Qt directly would fail to load there (error 126). This
// library imports system DLLs only; on the first export the host calls (never
// in DllMain: loading libraries under the loader lock is forbidden) it loads,
// from its own folder:
//   1. libpq.dll, by full path: Qt's PostgreSQL plugin imports it by name
//      later, and the loader then binds that import to the loaded one;
//   2. neogrid_reridedi_qt.dll, the module, with its folder searched for its
//      own imports (Qt, the MinGW runtime) in that call alone: the process's
//      DLL search path, current directory and PATH stay as the host has them.
// Each export forwards to the module's. After a LibExit that succeeded the
// module is freed, so that the host can unload this library and load it again.
//
// Windows binds an import to a DLL of the same name already loaded in the
// process before any search applies: a Qt, libpq or MinGW runtime DLL that
// another plug-in of the ERP loaded from its own folder would take the place
// of the package's (error 127, or another compiler's runtime). Before loading,
// each DLL of the package is compared with a loaded module of its name, and a
// foreign copy is refused with a message naming both.

#include "FloatingPointWords.h"
#include "neogrid_module.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

// The held exports' bodies are stdcall whatever convention the host calls
// the exports with: HeldExports.cpp's stubs translate (32-bit only).
#if defined(__i386__)
#define NEOGRID_HELD_BODY __stdcall
#else
#define NEOGRID_HELD_BODY
#endif

// This library, for the held exports' release (HeldExports.cpp).
extern "C" HMODULE g_loaderSelf;
HMODULE g_loaderSelf = nullptr;

namespace {

constexpr DWORD kMaxPath = 32768;
constexpr DWORD kSearchBesideModule = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

HMODULE g_libpq = nullptr;
HMODULE g_module = nullptr;

struct ModuleExports {
    DBSyncXEFunction dbSync;
    SetEmpresaFunction setEmpresa;
    ExFIntegracaoNeoGridReridediFunction showConsole;
    LibExitFunction libExit;
    NeoGridLastErrorFunction lastError;
    NeoGridLastErrorWFunction lastErrorWide;
} g_exports = {};

// The loader's own failure, in force until the next export call: in UTF-16
// and in the host's ANSI code page (what the module's exports give too).
wchar_t g_errorWide[kMaxPath + 256];
char g_error[2 * (kMaxPath + 256)];
bool g_failed = false;

void fail(const wchar_t *what, const wchar_t *path, DWORD code)
{
    std::swprintf(g_errorWide, sizeof g_errorWide / sizeof *g_errorWide, L"%ls %ls (erro %lu do Windows)", what, path,
                  static_cast<unsigned long>(code));
    if (WideCharToMultiByte(CP_ACP, 0, g_errorWide, -1, g_error, sizeof g_error, "?", nullptr) == 0)
        std::snprintf(g_error, sizeof g_error, "Falha ao carregar o modulo NeoGrid (erro %lu do Windows)",
                      static_cast<unsigned long>(code));
    g_failed = true;
}

// Full path of a file in this library's folder; false when it does not fit.
bool besideLoader(const wchar_t *name, wchar_t *path)
{
    const DWORD length = GetModuleFileNameW(g_loaderSelf, path, kMaxPath);
    if (length == 0 || length >= kMaxPath)
        return false;
    wchar_t *slash = std::wcsrchr(path, L'\\');
    wchar_t *forward = std::wcsrchr(path, L'/');
    if (forward && (!slash || forward > slash))
        slash = forward;
    wchar_t *end = slash ? slash + 1 : path;
    if (static_cast<size_t>(end - path) + std::wcslen(name) + 1 > kMaxPath)
        return false;
    std::wcscpy(end, name);
    return true;
}

// The identity of a file, whatever the spelling of its path (case, short
// names, another drive mapped to the same folder).
bool sameFile(const wchar_t *a, const wchar_t *b)
{
    if (CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL)
        return true;
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const wchar_t *paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const HANDLE file = CreateFileW(paths[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const BOOL read = GetFileInformationByHandle(file, &info[i]);
        CloseHandle(file);
        if (!read)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber
        && info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// A DLL of the package already loaded in the process from elsewhere: false,
// with the loader's failure naming it and both paths.
bool noForeignCopies()
{
    static wchar_t pattern[kMaxPath];
    static wchar_t ours[kMaxPath];
    static wchar_t loaded[kMaxPath];
    if (!besideLoader(L"*.dll", pattern))
        return true; // the loads that follow report the long path
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool clean = true;
    do {
        const HMODULE module = GetModuleHandleW(found.cFileName);
        if (!module || module == g_loaderSelf || !besideLoader(found.cFileName, ours))
            continue;
        const DWORD length = GetModuleFileNameW(module, loaded, kMaxPath);
        if (length == 0 || length >= kMaxPath || sameFile(loaded, ours))
            continue;
        std::swprintf(g_errorWide, sizeof g_errorWide / sizeof *g_errorWide,
                      L"Outra c\u00f3pia de %ls j\u00e1 est\u00e1 carregada no processo do sistema, de %ls; o m\u00f3dulo "
                      L"NeoGrid precisa da sua, em %ls. Um outro componente do sistema carrega essa DLL: o m\u00f3dulo "
                      L"n\u00e3o pode ser usado com ele no mesmo processo.",
                      found.cFileName, loaded, ours);
        if (WideCharToMultiByte(CP_ACP, 0, g_errorWide, -1, g_error, sizeof g_error, "?", nullptr) == 0)
            std::snprintf(g_error, sizeof g_error, "Outra copia de uma DLL do modulo NeoGrid ja esta carregada no processo.");
        g_failed = true;
        clean = false;
    } while (clean && FindNextFileW(search, &found));
    FindClose(search);
    return clean;
}

template <typename F>
bool resolve(const char *name, F *function)
{
    *function = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(g_module, name)));
    return *function != nullptr;
}

void unload()
{
    if (g_module)
        FreeLibrary(g_module);
    if (g_libpq)
        FreeLibrary(g_libpq);
    g_module = nullptr;
    g_libpq = nullptr;
    g_exports = {};
}

bool loadModule();

bool ensureLoaded()
{
    if (g_module)
        return true;
    const FloatingPointGuard words;
    return loadModule();
}

bool loadModule()
{
    if (!noForeignCopies())
        return false;
    static wchar_t path[kMaxPath];
    if (!besideLoader(L"libpq.dll", path)) {
        fail(L"Caminho longo demais para a pasta do m\u00f3dulo:", L"libpq.dll", ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    g_libpq = LoadLibraryExW(path, nullptr, kSearchBesideModule);
    if (!g_libpq) {
        fail(L"N\u00e3o foi poss\u00edvel carregar", path, GetLastError());
        return false;
    }
    if (!besideLoader(L"neogrid_reridedi_qt.dll", path)) {
        fail(L"Caminho longo demais para a pasta do m\u00f3dulo:", L"neogrid_reridedi_qt.dll", ERROR_FILENAME_EXCED_RANGE);
        unload();
        return false;
    }
    g_module = LoadLibraryExW(path, nullptr, kSearchBesideModule);
    if (!g_module) {
        fail(L"N\u00e3o foi poss\u00edvel carregar", path, GetLastError());
        unload();
        return false;
    }
    if (!resolve("DBSyncXE", &g_exports.dbSync) || !resolve("SetEmpresa", &g_exports.setEmpresa)
        || !resolve("Ex_F_IntegracaoNeoGridReridedi", &g_exports.showConsole) || !resolve("LibExit", &g_exports.libExit)
        || !resolve("NeoGridLastError", &g_exports.lastError) || !resolve("NeoGridLastErrorW", &g_exports.lastErrorWide)) {
        fail(L"O m\u00f3dulo n\u00e3o tem as fun\u00e7\u00f5es esperadas:", path, ERROR_PROC_NOT_FOUND);
        unload();
        return false;
    }
    return true;
}

// A reference to this library for the call, let go by the export's stub
// once the call has returned (HeldExports.cpp). Should Windows refuse it,
// the library stays loaded for good rather than be let go once too often.
void holdLibrary()
{
    HMODULE held = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&holdLibrary), &held))
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&holdLibrary), &held);
}

// Every export clears the loader's error. The module's exports guard the
// floating-point words themselves and must see the host's own (a loop of the
// module's dispatches the host's messages under them); the loader masks them
// only for its own loading and unloading, which run the DLLs' initialisers.
class Entry
{
public:
    Entry() { g_failed = false; }
};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_loaderSelf = instance; // nothing more under the loader lock
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

// The body of the held export DBSyncXE.
extern "C" void NEOGRID_HELD_BODY neogrid_held_DBSyncXE(int32_t reserved1, int32_t reserved2, const char *parameters)
{
    holdLibrary();
    Entry entry;
    if (ensureLoaded())
        g_exports.dbSync(reserved1, reserved2, parameters);
}

// The body of the held export SetEmpresa.
extern "C" void NEOGRID_HELD_BODY neogrid_held_SetEmpresa(double codigo_empresa)
{
    holdLibrary();
    Entry entry;
    if (ensureLoaded())
        g_exports.setEmpresa(codigo_empresa);
}

// The body of the held export Ex_F_IntegracaoNeoGridReridedi.
extern "C" void NEOGRID_HELD_BODY neogrid_held_Ex_F_IntegracaoNeoGridReridedi(int32_t reserved, unsigned char modal)
{
    holdLibrary();
    Entry entry;
    if (ensureLoaded())
        g_exports.showConsole(reserved, modal);
}

// The body of the held export LibExit.
extern "C" void NEOGRID_HELD_BODY neogrid_held_LibExit(void)
{
    holdLibrary();
    Entry entry;
    if (!g_module)
        return; // never loaded: nothing to free
    g_exports.libExit();
    if (!g_exports.lastError()) {
        const FloatingPointGuard words;
        unload();
    }
}

extern "C" __declspec(dllexport) const char *NEOGRID_CALL NeoGridLastError(void)
{
    if (g_failed)
        return g_error;
    return g_module ? g_exports.lastError() : nullptr;
}

extern "C" __declspec(dllexport) const NeoGridWideChar *NEOGRID_CALL NeoGridLastErrorW(void)
{
    if (g_failed)
        return g_errorWide;
    return g_module ? g_exports.lastErrorWide() : nullptr;
}
