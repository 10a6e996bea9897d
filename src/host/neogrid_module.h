/*
 * The module's exported functions, for hosts written in C or C++.
 *
 * Order of use: load the library (start-up runs); DBSyncXE once; SetEmpresa
 * and Ex_F_IntegracaoNeoGridReridedi at any time after it; LibExit once, as
 * the last call before unloading.
 *
 * No exception ever leaves an export: a call that fails records the data
 * layer's or the database's message, which NeoGridLastError() returns (UTF-8)
 * until the next call of an export; it returns NULL after a call that succeeded.
 */
#ifndef NEOGRID_MODULE_H
#define NEOGRID_MODULE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Takes the connection parameters (NAME=VALUE lines in the ANSI code page:
 * SERVER NAME, USER NAME, PASSWORD, DEFAULT COMPANY) and opens the shared
 * connection with its session set-up. The first two arguments are ignored. */
void DBSyncXE(int32_t reserved1, int32_t reserved2, const char *parameters);

/* Sets the working company of the database session. */
void SetEmpresa(double codigo_empresa);

/* Shows the "Console Integração NeoGrid - Reridedi". Modal (true): after
 * comparing the server's clock with the local one (more than 3 hours apart:
 * a warning instead of the console); returns when the console is closed.
 * Modeless (false): returns at once when the host runs a Qt event loop of its
 * own; when the module created the Qt application itself, nobody else would
 * give the console its events, so the call returns once it is closed.
 * The first argument is ignored. */
void Ex_F_IntegracaoNeoGridReridedi(int32_t reserved, bool modal);

/* Frees what start-up created and closes the shared connection. */
void LibExit(void);

/* The message of the last failed export call, or NULL. */
const char *NeoGridLastError(void);

typedef void (*DBSyncXEFunction)(int32_t, int32_t, const char *);
typedef void (*SetEmpresaFunction)(double);
typedef void (*LibExitFunction)(void);
typedef void (*ExFIntegracaoNeoGridReridediFunction)(int32_t, bool);
typedef const char *(*NeoGridLastErrorFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
