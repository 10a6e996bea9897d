/* The double's handles: what each OCI handle and descriptor holds. */
#ifndef NEOGRID_DOUBLE_HANDLES_H
#define NEOGRID_DOUBLE_HANDLES_H

#include "ClientDouble.h"

#define CD_MAGIC 0x0C1D0B1Eu

typedef struct cdHeader {
    uint32_t magic;
    uint32_t type; /* CD_HTYPE_* or CD_DTYPE_* */
    /* Handles and descriptors allocated from an environment, which frees
       those still alive with itself, as OCI does. */
    struct cdHeader *previous, *next;
} cdHeader;

typedef struct {
    cdHeader h;
    uint16_t charset, ncharset;
    cdHeader children; /* the list's head */
} cdEnv;

typedef struct {
    cdHeader h;
    int code; /* 0: no error */
    char message[1024];
} cdError;

typedef struct {
    cdHeader h;
    int attached;
    int dead; /* the connection was lost: every later call fails */
} cdServer;

typedef struct {
    cdHeader h;
    char user[128];
    int begun;
    int inTransaction;
} cdSession;

typedef struct {
    cdHeader h;
    cdEnv *env; /* owns the statements prepared on it */
    cdServer *server;
    cdSession *session;
    uint32_t callTimeoutMs;
    volatile int inCall;
    volatile int breakRequested;
} cdSvc;

typedef int32_t (*cdDefineCallback)(void *ctx, void *define, uint32_t iter, void **buffer, uint32_t **length,
                                    uint8_t *piece, void **indicator, uint16_t **returnCode);

/* The client's buffer of a bind or a define: an array of values of one type, their indicators and lengths. */
typedef struct {
    void *value;
    int64_t valueSize;
    uint16_t dty;
    int16_t *indicator;
    uint32_t *length32;
    uint16_t *length16;
} cdClientBuffer;

typedef struct cdBind {
    cdHeader h;
    struct cdBind *next;
    char name[128]; /* upper case, without ':' */
    cdClientBuffer buffer;
} cdBind;

typedef struct {
    cdHeader h;
    uint32_t position;
    cdClientBuffer buffer;
    uint16_t *returnCode;
    int dynamic;
    void *callbackContext;
    cdDefineCallback callback;
} cdDefine;

typedef struct {
    cdHeader h;
    cdSvc *svc;
    char *sql;
    size_t sqlLength;
    uint16_t statementType;
    cdRule *rule; /* the rule of the last execution */
    cdBind *binds;
    cdDefine **defines; /* by position - 1 */
    size_t defineCapacity;
    int described;
    size_t nextRow;
    uint32_t rowsFetched;
    uint64_t rowCount;
} cdStmt;

typedef struct {
    cdHeader h;
    const cdColumn *column;
} cdParam;

/* Any other descriptor (the base date, LOB locators): nothing to hold. */
typedef struct {
    cdHeader h;
} cdDescriptor;

/* Sets the error handle's error: "ORA-%05d: message" unless the message has its code. Returns CD_ERROR. */
int cdFail(void *errorHandle, int code, const char *message);
/* The scripted error of a step, once-only errors counted. Returns CD_ERROR when one is due, else CD_SUCCESS. */
int cdScripted(void *errorHandle, cdScriptedError *error, cdServer *server);
/* The delay a step takes now: a "once" delay (kept negative) is taken and cleared. */
int cdTakeDelay(int *slot);
/* Waits `ms` milliseconds in a call on `svc`: a break ends it with ORA-01013, the call timeout with its error. */
int cdWait(cdSvc *svc, void *errorHandle, int ms);
/* Puts a handle in its environment's list (freed with the environment), and takes it out. */
void cdAdopt(cdEnv *env, cdHeader *handle);
void cdDisown(cdHeader *handle);
/* Checks a handle's type; a wrong or freed handle is OCI_INVALID_HANDLE. */
int cdIs(const void *handle, uint32_t type);

#endif
