/*
 * The module's exported functions, for hosts written in C or C++.
 *
 * Order of use: load the library; DBSyncXE once (start-up runs in whichever
 * export comes first, never while the library is being loaded); SetEmpresa
 * and Ex_F_IntegracaoNeoGridReridedi at any time after it; LibExit once, as
 * the last call before unloading.
 *
 * No exception ever leaves an export: a call that fails records the data
 * layer's or the database's message, which NeoGridLastError() and
 * NeoGridLastErrorW() return until the next call of an export; they return
 * NULL after a call that succeeded.
 */
#ifndef NEOGRID_MODULE_H
#define NEOGRID_MODULE_H

#include <stdint.h>

/* The calling convention of the exports: stdcall on 32-bit Windows, the
 * convention of Windows DLLs that such hosts declare (Delphi: "stdcall;
 * external"); the one convention of the platform elsewhere. The 32-bit
 * package for Delphi hosts that declare the imports without stdcall (Delphi's
 * register convention) is called with NEOGRID_REGISTER_CALLS defined (GCC or
 * Clang: regparm(3), the callee popping). A host built otherwise configures
 * the module with NEOGRID_CALLING_CONVENTION. The exports carry their plain
 * names ("DBSyncXE", never "DBSyncXE@12"). */
#ifndef NEOGRID_CALL
#if defined(_WIN32) && !defined(_WIN64) && defined(NEOGRID_REGISTER_CALLS)
#define NEOGRID_CALL __attribute__((regparm(3))) __stdcall
#elif defined(_WIN32) && !defined(_WIN64)
#define NEOGRID_CALL __stdcall
#else
#define NEOGRID_CALL
#endif
#endif

/* A UTF-16 code unit: Windows' wchar_t, a Pascal WideChar. */
#ifdef _WIN32
typedef wchar_t NeoGridWideChar;
#else
typedef uint16_t NeoGridWideChar;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Takes the connection parameters (NAME=VALUE lines in the ANSI code page:
 * SERVER NAME, USER NAME, PASSWORD, DEFAULT COMPANY) and opens the shared
 * connection with its session set-up. The first two arguments are ignored. */
void NEOGRID_CALL DBSyncXE(int32_t reserved1, int32_t reserved2, const char *parameters);

/* Sets the working company of the database session. */
void NEOGRID_CALL SetEmpresa(double codigo_empresa);

/* Shows the "Console Integração NeoGrid - Reridedi". Modal (true): after
 * comparing the server's clock with the local one (more than 3 hours apart:
 * a warning instead of the console); returns when the console is closed.
 * Modeless (false): returns at once when the host runs a Qt event loop of its
 * own, and on Windows, where the host's own message loop delivers the
 * console's messages; a Linux host without Qt has nothing that would give the
 * console its events, so there the call returns once it is closed.
 * The first argument is ignored; `modal` is a Pascal Boolean (one byte):
 * any value but 0 is true. */
void NEOGRID_CALL Ex_F_IntegracaoNeoGridReridedi(int32_t reserved, unsigned char modal);

/* Frees what start-up created and closes the shared connection. */
void NEOGRID_CALL LibExit(void);

/* The message of the last failed export call, or NULL. On Windows in the
 * system's ANSI code page (Windows-1252 on Brazilian machines; a character
 * it lacks becomes '?'), as a Pascal PAnsiChar is read; UTF-8 elsewhere. */
const char *NEOGRID_CALL NeoGridLastError(void);

/* The same message, exact, in UTF-16 (a Pascal PWideChar), or NULL. */
const NeoGridWideChar *NEOGRID_CALL NeoGridLastErrorW(void);

typedef void(NEOGRID_CALL *DBSyncXEFunction)(int32_t, int32_t, const char *);
typedef void(NEOGRID_CALL *SetEmpresaFunction)(double);
typedef void(NEOGRID_CALL *LibExitFunction)(void);
typedef void(NEOGRID_CALL *ExFIntegracaoNeoGridReridediFunction)(int32_t, unsigned char);
typedef const char *(NEOGRID_CALL *NeoGridLastErrorFunction)(void);
typedef const NeoGridWideChar *(NEOGRID_CALL *NeoGridLastErrorWFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
