/*
 * The double's environment, handles, attributes and errors: everything ODPI-C
 * asks of the client that is not a connection or a statement.
 */
#include "DoubleHandles.h"

#include <ctype.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Reads the start of the handle as a cdHeader, so each handle struct must begin with one. Null
   gives 0. */
int cdIs(const void *handle, uint32_t type)
{
    const cdHeader *h = (const cdHeader *) handle;
    return h && h->magic == CD_MAGIC && h->type == type;
}

int cdFail(void *errorHandle, int code, const char *message)
{
    /* Without a valid error handle there is nowhere to keep the message, so the failure is
       returned but neither stored nor logged. */
    if (!cdIs(errorHandle, CD_HTYPE_ERROR))
        return CD_ERROR;
    cdError *e = (cdError *) errorHandle;
    e->code = code;
    /* A message that brings its own ORA- prefix is kept as it is. Otherwise the code is padded to
       five digits, so 1013 gives "ORA-01013: user requested cancel of current operation". */
    if (strncmp(message, "ORA-", 4) == 0)
        snprintf(e->message, sizeof e->message, "%s", message);
    else
        snprintf(e->message, sizeof e->message, "ORA-%05d: %s", code, message);
    cdLog("error %s", e->message);
    /* The result is CD_ERROR in each case, so callers can return this call directly. */
    return CD_ERROR;
}

/* Errors after which the session is gone, as ODPI-C lists them. */
static int endsTheSession(int code)
{
    static const int codes[] = {28, 1012, 3113, 3114, 3135, 12537, 12547, 12570, 12583};
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i)
        if (codes[i] == code)
            return 1;
    return 0;
}

/* Raises an error from the script if one is set. An error marked once is raised the first time and
   then passed over; others are raised at each call. */
int cdScripted(void *errorHandle, cdScriptedError *error, cdServer *server)
{
    if (!error->set || (error->once && error->fired))
        return CD_SUCCESS;
    error->fired = 1;
    /* The dead flag is what OCIAttrGet later reports as the server status. A null server leaves
       the error as the only effect. */
    if (server && endsTheSession(error->code))
        server->dead = 1;
    return cdFail(errorHandle, error->code, error->message);
}

/* A negative delay counts once: -200 returns 200 and resets the slot to 0. A positive one stays in
   the slot and is returned at each call. */
int cdTakeDelay(int *slot)
{
    const int ms = *slot;
    if (ms < 0)
        *slot = 0;
    return ms < 0 ? -ms : ms;
}

int cdWait(cdSvc *svc, void *errorHandle, int ms)
{
    /* Without a delay the call ends before looking at the break flag, so a pending break stays set
       for the next call that does wait. */
    if (ms <= 0)
        return CD_SUCCESS;
    const long long start = cdNowMs();
    const int *client = cdClientVersion();
    for (;;) {
        const long long elapsed = cdNowMs() - start;
        /* The break is looked at before the timeout and the end of the delay, so it wins when they
           fall together. Clearing the flag keeps it from cancelling the next wait too. */
        if (svc->breakRequested) {
            svc->breakRequested = 0;
            return cdFail(errorHandle, 1013, "user requested cancel of current operation");
        }
        /* A timeout of 0 means no limit. With a delay of 1000 ms and a timeout of 300 the call
           fails after about 300 ms; with a timeout of 2000 it succeeds after about 1000. */
        if (svc->callTimeoutMs > 0 && elapsed >= (long long) svc->callTimeoutMs) {
            /* 18c's clients answer an expired call timeout with ORA-03136, 19c's and later with ORA-03156. */
            if (client[0] >= 19)
                return cdFail(errorHandle, 3156, "OCI call timed out");
            return cdFail(errorHandle, 3136, "inbound connection timed out");
        }
        if (elapsed >= ms)
            return CD_SUCCESS;
        /* Waiting in short steps lets a break set by another thread, or an expired timeout, be
           noticed within about 5 ms instead of at the end of the delay. */
        cdSleepMs(5);
    }
}

/* ---- version, threads, environment ---- */

CD_EXPORT void OCIClientVersion(int *major, int *minor, int *update, int *patch, int *portUpdate)
{
    const long long cpu = cdCpuEnter();
    const int *v = cdClientVersion();
    /* The processor time is closed before logging, so writing the log line is not counted in it. */
    cdCpuLeave(cpu);
    *major = v[0];
    *minor = v[1];
    *update = v[2];
    *patch = v[3];
    *portUpdate = v[4];
    cdLog("client %d.%d.%d.%d.%d", v[0], v[1], v[2], v[3], v[4]);
}

CD_EXPORT void OCIThreadProcessInit(void) {}

CD_EXPORT int OCIThreadKeyInit(void *handle, void *error, void **key, void *destroy)
{
    (void) handle;
    (void) error;
    *key = cdKeyNew((void (*)(void *)) destroy);
    return CD_SUCCESS;
}

CD_EXPORT int OCIThreadKeyDestroy(void *handle, void *error, void **key)
{
    (void) handle;
    (void) error;
    /* The caller's pointer is cleared after the key is freed, which makes a second destroy with
       the same variable do nothing. */
    if (key && *key) {
        cdKeyFree(*key);
        *key = NULL;
    }
    return CD_SUCCESS;
}

CD_EXPORT int OCIThreadKeyGet(void *handle, void *error, void *key, void **value)
{
    (void) handle;
    (void) error;
    *value = cdKeyGet(key);
    return CD_SUCCESS;
}

CD_EXPORT int OCIThreadKeySet(void *handle, void *error, void *key, void *value)
{
    (void) handle;
    (void) error;
    cdKeySet(key, value);
    return CD_SUCCESS;
}

static cdLock *g_listLock; /* every environment's list of handles changes under one lock */

static void *newHandle(size_t size, uint32_t type)
{
    /* The zeroed memory is the initial state the rest relies on: an error code of 0 means no
       error, a server is not dead, and a handle with null links is in no list. */
    cdHeader *h = (cdHeader *) calloc(1, size);
    h->magic = CD_MAGIC;
    h->type = type;
    return h;
}

void cdAdopt(cdEnv *env, cdHeader *h)
{
    /* With a parent that is not an environment the handle stays out of any list, so no environment
       frees it. */
    if (!cdIs(env, CD_HTYPE_ENV))
        return;
    cdLockTake(g_listLock);
    /* The list starts at a header inside the environment itself, so a linked handle has a non-null
       previous, even the first one. unlinkHandle uses that to tell linked handles from loose ones. */
    h->previous = &env->children;
    h->next = env->children.next;
    if (h->next)
        h->next->previous = h;
    env->children.next = h;
    cdLockGive(g_listLock);
}

static void *newChild(const void *parent, size_t size, uint32_t type)
{
    cdHeader *h = (cdHeader *) newHandle(size, type);
    cdAdopt((cdEnv *) parent, h);
    return h;
}

/* Takes a handle out of its environment's list (under g_listLock). */
static void unlinkHandle(cdHeader *h)
{
    if (h->previous) {
        h->previous->next = h->next;
        if (h->next)
            h->next->previous = h->previous;
        /* Clearing the links makes a second unlink do nothing, so a handle that was disowned can
           still go through freeChild. */
        h->previous = h->next = NULL;
    }
}

void cdDisown(cdHeader *h)
{
    cdLockTake(g_listLock);
    unlinkHandle(h);
    cdLockGive(g_listLock);
}

void cdStmtFree(cdStmt *stmt);

/* The caller holds g_listLock. Unlinking comes before freeing because the neighbours' links are
   reached through the handle's own. */
static void freeChild(cdHeader *h)
{
    unlinkHandle(h);
    if (h->type == CD_HTYPE_STMT) { /* OCI frees a lost session's statements with it */
        cdStmtFree((cdStmt *) h);
        return;
    }
    h->magic = 0;
    free(h);
}

static void freeEnv(cdEnv *env)
{
    /* Takes the first child until none is left; this ends because freeChild unlinks each one. The
       children go before the environment, whose memory holds the head of their list. */
    while (env->children.next)
        freeChild(env->children.next);
    env->h.magic = 0;
    free(env);
}

CD_EXPORT int OCIEnvNlsCreate(void **env, uint32_t mode, void *context, void *alloc, void *realloc_, void *free_,
                              size_t extra, void **userMemory, uint16_t charset, uint16_t ncharset)
{
    (void) mode, (void) context, (void) alloc, (void) realloc_, (void) free_, (void) extra, (void) userMemory;
    cdEnv *e = (cdEnv *) newHandle(sizeof(cdEnv), CD_HTYPE_ENV);
    if (!g_listLock)
        g_listLock = cdLockNew(); /* the first environment is ODPI's global one, made under its lock */
    /* A character set of 0 means none was asked for: the main one becomes UTF-8, and the national
       one follows the main one. */
    e->charset = charset ? charset : CD_CHARSET_UTF8;
    e->ncharset = ncharset ? ncharset : e->charset;
    *env = e;
    return CD_SUCCESS;
}

CD_EXPORT int OCIHandleAlloc(const void *parent, void **handle, uint32_t type, size_t extra, void **userMemory)
{
    (void) extra, (void) userMemory;
    /* newChild would accept another kind of parent and leave the handle unlisted, so the parent is
       checked here first. */
    if (!cdIs(parent, CD_HTYPE_ENV))
        return CD_INVALID_HANDLE;
    /* The type decides how much memory is allocated, since later calls cast the handle to the
       struct of its type. Types not named here get a plain cdDescriptor but keep the type they
       were asked for. */
    switch (type) {
    case CD_HTYPE_ERROR: *handle = newChild(parent, sizeof(cdError), type); break;
    case CD_HTYPE_SVCCTX:
        *handle = newChild(parent, sizeof(cdSvc), type);
        ((cdSvc *) *handle)->env = (cdEnv *) parent;
        break;
    case CD_HTYPE_SERVER: *handle = newChild(parent, sizeof(cdServer), type); break;
    case CD_HTYPE_SESSION: *handle = newChild(parent, sizeof(cdSession), type); break;
    case CD_HTYPE_STMT: *handle = newChild(parent, sizeof(cdStmt), type); break;
    default: *handle = newChild(parent, sizeof(cdDescriptor), type); break;
    }
    return CD_SUCCESS;
}

CD_EXPORT int OCIHandleFree(void *handle, uint32_t type)
{
    (void) type; /* the handle knows its own */
    if (!handle || ((cdHeader *) handle)->magic != CD_MAGIC)
        return CD_INVALID_HANDLE;
    /* Held over the whole release, since freeing an environment walks and changes its list. cdLog
       takes its own lock inside this one, so code holding the log's lock must not ask for this
       one. */
    cdLockTake(g_listLock);
    if (cdIs(handle, CD_HTYPE_ENV)) {
        cdLog("free environment%s", cdUnderLoaderLock() ? " under-loader-lock" : "");
        freeEnv((cdEnv *) handle);
    }
    else
        freeChild((cdHeader *) handle);
    cdLockGive(g_listLock);
    return CD_SUCCESS;
}

CD_EXPORT int OCIDescriptorAlloc(const void *parent, void **descriptor, uint32_t type, size_t extra, void **userMemory)
{
    (void) extra, (void) userMemory;
    *descriptor = newChild(parent, type == CD_DTYPE_PARAM ? sizeof(cdParam) : sizeof(cdDescriptor), type);
    return CD_SUCCESS;
}

CD_EXPORT int OCIDescriptorFree(void *descriptor, uint32_t type)
{
    (void) type;
    if (!descriptor || ((cdHeader *) descriptor)->magic != CD_MAGIC)
        return CD_INVALID_HANDLE;
    cdLockTake(g_listLock);
    freeChild((cdHeader *) descriptor);
    cdLockGive(g_listLock);
    return CD_SUCCESS;
}

CD_EXPORT int OCIDateTimeConstruct(void *handle, void *error, void *dateTime, int16_t year, uint8_t month, uint8_t day,
                                   uint8_t hour, uint8_t minute, uint8_t second, uint32_t fsecond, const char *zone,
                                   size_t zoneLength)
{
    (void) handle, (void) error, (void) dateTime, (void) year, (void) month, (void) day, (void) hour, (void) minute;
    (void) second, (void) fsecond, (void) zone, (void) zoneLength;
    /* Reports success without touching the descriptor, so no date or time can be read back from
       it. */
    return CD_SUCCESS;
}

/* ---- national language support: one character set, UTF-8 (and ASCII for ODPI's own texts) ---- */

CD_EXPORT int OCINlsNumericInfoGet(void *env, void *error, int32_t *value, uint16_t item)
{
    /* The largest size of one character is the only item answered: 1 byte for an ASCII
       environment, 4 for the others. */
    if (item != CD_NLS_CHARSET_MAXBYTESZ)
        return cdFail(error, 30150, "invalid argument passed to OCI NLS function");
    *value = cdIs(env, CD_HTYPE_ENV) && ((cdEnv *) env)->charset == CD_CHARSET_ASCII ? 1 : 4;
    return CD_SUCCESS;
}

CD_EXPORT int OCINlsCharSetConvert(void *env, void *error, uint16_t destinationId, void *destination,
                                   size_t destinationLength, uint16_t sourceId, const void *source, size_t sourceLength,
                                   size_t *resultSize)
{
    (void) env, (void) destinationId, (void) sourceId;
    /* Too small a destination is refused before anything is copied. The result has the source's
       length and no terminating zero. */
    if (sourceLength > destinationLength)
        return cdFail(error, 30150, "buffer too small");
    memcpy(destination, source, sourceLength); /* ASCII into UTF-8: the same bytes */
    *resultSize = sourceLength;
    return CD_SUCCESS;
}

static const struct { const char *name; uint16_t id; } kCharsets[] = {
    {"AL32UTF8", 873}, {"UTF8", 871}, {"US7ASCII", 1}, {"WE8MSWIN1252", 178}, {"WE8ISO8859P1", 31}};

CD_EXPORT uint16_t OCINlsCharSetNameToId(void *env, const char *name)
{
    (void) env;
    /* Names are compared exactly, letter case included. 0 is the answer for a name the table
       lacks. */
    for (size_t i = 0; i < sizeof kCharsets / sizeof kCharsets[0]; ++i)
        if (strcmp(kCharsets[i].name, name) == 0)
            return kCharsets[i].id;
    return 0;
}

CD_EXPORT int OCINlsCharSetIdToName(void *env, char *buffer, size_t bufferLength, uint16_t id)
{
    (void) env;
    for (size_t i = 0; i < sizeof kCharsets / sizeof kCharsets[0]; ++i)
        if (kCharsets[i].id == id) {
            snprintf(buffer, bufferLength, "%s", kCharsets[i].name);
            return CD_SUCCESS;
        }
    /* An id outside the table is an error and leaves the buffer as it was. */
    return CD_ERROR;
}

CD_EXPORT int OCINlsNameMap(void *env, char *buffer, size_t bufferLength, const char *source, uint32_t flag)
{
    (void) env;
    /* IANA to Oracle (0) and back (1), for the names the double knows. */
    static const char *const pairs[][2] = {{"UTF-8", "AL32UTF8"}, {"US-ASCII", "US7ASCII"}, {"WINDOWS-1252", "WE8MSWIN1252"},
                                           {"ISO-8859-1", "WE8ISO8859P1"}};
    /* The flag picks the column to search and the other one is written: with 0, "UTF-8" gives
       "AL32UTF8"; with 1, "AL32UTF8" gives "UTF-8". The comparison is exact, so "utf-8" is not
       found. */
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i)
        if (strcmp(pairs[i][flag ? 1 : 0], source) == 0) {
            snprintf(buffer, bufferLength, "%s", pairs[i][flag ? 0 : 1]);
            return CD_SUCCESS;
        }
    return CD_ERROR;
}

/* Answers UTF-8 for whichever item is asked, without reading the process's environment. The
   caller's buffer must have room for a uint16_t. */
CD_EXPORT int OCINlsEnvironmentVariableGet(void *value, size_t size, uint16_t item, uint16_t charset, size_t *resultSize)
{
    (void) size, (void) item, (void) charset;
    *(uint16_t *) value = CD_CHARSET_UTF8;
    if (resultSize)
        *resultSize = sizeof(uint16_t);
    return CD_SUCCESS;
}

/* ---- numbers the client converts itself (binds of integers and doubles) ---- */

CD_EXPORT int OCINumberFromInt(void *error, const void *value, unsigned int length, unsigned int signFlag, void *number)
{
    char text[32];
    /* Only 8-byte integers are taken, because the value is read through a 64-bit pointer below.
       The longest text, -9223372036854775808, has 20 characters and fits the buffer. */
    if (length != 8)
        return cdFail(error, 22053, "overflow error");
    if (signFlag == 2)
        snprintf(text, sizeof text, "%lld", (long long) *(const int64_t *) value);
    else
        snprintf(text, sizeof text, "%llu", (unsigned long long) *(const uint64_t *) value);
    cdNumberFromText(text, strlen(text), (unsigned char *) number);
    return CD_SUCCESS;
}

/* printf's text of a double with '.' whatever the process's locale (a pt_BR host writes ','). */
static void plainDouble(double value, int digits, char *out, size_t outSize)
{
    /* Large and small values come out with an exponent, 1e20 as "1e+20", so the parser of this
       text has to accept one. */
    snprintf(out, outSize, "%.*g", digits, value);
    /* The point is asked for at each call because the host may change its locale. Under a comma
       locale "1,5" is turned into "1.5". */
    const char *point = localeconv()->decimal_point;
    if (point && point[0] && point[0] != '.')
        for (char *c = out; *c; ++c)
            if (*c == point[0])
                *c = '.';
}

CD_EXPORT int OCINumberFromReal(void *error, const void *value, unsigned int length, void *number)
{
    char text[64];
    /* The length tells a float from a double; any length other than a float's is read as a double. */
    const double v = length == sizeof(float) ? (double) *(const float *) value : *(const double *) value;
    /* Fifteen digits also drop the noise of binary arithmetic: 0.1 + 0.2, held as
       0.30000000000000004, becomes 0.3. */
    plainDouble(v, 15, text, sizeof text); /* Oracle keeps a binary double's 15 significant digits */
    if (!cdNumberFromText(text, strlen(text), (unsigned char *) number))
        return cdFail(error, 1426, "numeric overflow");
    return CD_SUCCESS;
}

/* Decimal text to double with '.' as the point, whatever the process's locale. */
double cdPlainToDouble(const char *text)
{
    /* Works on a copy because strtod expects the locale's own point: under a comma locale "1.5"
       has to be handed over as "1,5", or reading would stop after the 1. The caller's text stays
       unchanged. */
    char copy[128];
    snprintf(copy, sizeof copy, "%s", text);
    const char *point = localeconv()->decimal_point;
    if (point && point[0] && point[0] != '.')
        for (char *c = copy; *c; ++c)
            if (*c == '.')
                *c = point[0];
    return strtod(copy, NULL);
}

CD_EXPORT int OCINumberToReal(void *error, const void *number, unsigned int length, void *value)
{
    (void) error;
    /* The number goes through its decimal text, and cdPlainToDouble keeps the locale out of the
       reading. */
    char text[64];
    cdNumberToText((const unsigned char *) number, text, sizeof text);
    if (length == sizeof(float))
        *(float *) value = (float) cdPlainToDouble(text);
    else
        *(double *) value = cdPlainToDouble(text);
    return CD_SUCCESS;
}

CD_EXPORT int OCINumberToInt(void *error, const void *number, unsigned int length, unsigned int signFlag, void *value)
{
    char text[64];
    cdNumberToText((const unsigned char *) number, text, sizeof text);
    /* A point in the text means a fraction, which is refused rather than cut: 2.5 fails, 2 passes.
       A target that is not 8 bytes wide fails with the same error. */
    if (length != 8 || strchr(text, '.'))
        return cdFail(error, 1455, "converting column overflows integer datatype");
    if (signFlag == 2)
        *(int64_t *) value = strtoll(text, NULL, 10);
    else
        *(uint64_t *) value = strtoull(text, NULL, 10);
    return CD_SUCCESS;
}

/* ---- errors ---- */

CD_EXPORT int OCIErrorGet(void *handle, uint32_t record, char *sqlState, int32_t *code, char *buffer, uint32_t bufferSize,
                          uint32_t type)
{
    (void) sqlState;
    /* Each error handle holds one error, so a caller that asks for record after record gets
       CD_NO_DATA at the second. */
    if (record != 1 || type != CD_HTYPE_ERROR || !cdIs(handle, CD_HTYPE_ERROR))
        return CD_NO_DATA;
    const cdError *e = (const cdError *) handle;
    /* A new handle has code 0 until cdFail stores one. Reading does not clear the error, so it can
       be asked for again. */
    if (e->code == 0)
        return CD_NO_DATA;
    *code = e->code;
    snprintf(buffer, bufferSize, "%s\n", e->message); /* OCI ends its messages with a line break */
    return CD_SUCCESS;
}

/* ---- attributes ---- */

int cdStmtAttrGet(const cdStmt *stmt, void *value, uint32_t *size, uint32_t attribute);
int cdParamAttrGet(const cdParam *param, void *value, uint32_t *size, uint32_t attribute);

CD_EXPORT int OCIAttrGet(const void *handle, uint32_t handleType, void *value, uint32_t *size, uint32_t attribute,
                         void *error)
{
    (void) handleType;
    if (!handle || ((const cdHeader *) handle)->magic != CD_MAGIC)
        return CD_INVALID_HANDLE;
    /* The handle's own type decides, not the one the caller passed. A branch returns when it knows
       the attribute; otherwise it falls out of the switch to the common refusal at the end. */
    switch (((const cdHeader *) handle)->type) {
    case CD_HTYPE_ENV: {
        const cdEnv *env = (const cdEnv *) handle;
        if (attribute == CD_ATTR_CHARSET_ID || attribute == CD_ATTR_NCHARSET_ID) {
            *(uint16_t *) value = attribute == CD_ATTR_CHARSET_ID ? env->charset : env->ncharset;
            return CD_SUCCESS;
        }
        break;
    }
    case CD_HTYPE_ERROR:
        if (attribute == CD_ATTR_ERROR_IS_RECOVERABLE) {
            *(int *) value = 0;
            return CD_SUCCESS;
        }
        break;
    case CD_HTYPE_SERVER:
        /* The server's character set comes from the current script, so a script can present a
           database in another one than the client's. */
        if (attribute == CD_ATTR_CHARSET_ID) {
            *(uint16_t *) value = cdScriptCurrent()->serverCharset;
            return CD_SUCCESS;
        }
        /* Turns to 0 once a scripted error that ends the session, such as 3113, has marked the
           server dead. */
        if (attribute == CD_ATTR_SERVER_STATUS) {
            *(uint32_t *) value = ((const cdServer *) handle)->dead ? 0 : 1;
            return CD_SUCCESS;
        }
        break;
    case CD_HTYPE_SESSION:
        if (attribute == CD_ATTR_TRANSACTION_IN_PROGRESS) {
            *(int *) value = ((const cdSession *) handle)->inTransaction;
            return CD_SUCCESS;
        }
        break;
    case CD_HTYPE_SVCCTX: {
        const cdSvc *svc = (const cdSvc *) handle;
        switch (attribute) {
        case CD_ATTR_SERVER: *(void **) value = svc->server; return CD_SUCCESS;
        case CD_ATTR_SESSION: *(void **) value = svc->session; return CD_SUCCESS;
        case CD_ATTR_CALL_TIMEOUT: *(uint32_t *) value = svc->callTimeoutMs; return CD_SUCCESS;
        /* A fixed size: OCIAttrSet accepts another value for this attribute but does not keep it. */
        case CD_ATTR_STMTCACHESIZE: *(uint32_t *) value = 20; return CD_SUCCESS;
        default: break;
        }
        break;
    }
    case CD_HTYPE_STMT:
        if (cdStmtAttrGet((const cdStmt *) handle, value, size, attribute) == CD_SUCCESS)
            return CD_SUCCESS;
        break;
    case CD_DTYPE_PARAM:
        if (cdParamAttrGet((const cdParam *) handle, value, size, attribute) == CD_SUCCESS)
            return CD_SUCCESS;
        break;
    default: break;
    }
    /* The log line names the attribute and the handle type, which tells a maintainer what ODPI
       asked for beyond what is answered above. */
    cdLog("unknown attribute-get %u of handle type %u", attribute, ((const cdHeader *) handle)->type);
    return cdFail(error, 24315, "illegal attribute type");
}

static void copyAttributeText(char *target, size_t targetSize, const void *value, uint32_t size)
{
    /* The value comes with a length and need not end in a zero, so the copy is bounded by both
       sizes and ended here. A name of 40 bytes in a field of 32 keeps its first 31. */
    const size_t n = size < targetSize - 1 ? size : targetSize - 1;
    memcpy(target, value, n);
    target[n] = '\0';
}

CD_EXPORT int OCIAttrSet(void *handle, uint32_t handleType, void *value, uint32_t size, uint32_t attribute, void *error)
{
    (void) handleType;
    if (!handle || ((const cdHeader *) handle)->magic != CD_MAGIC)
        return CD_INVALID_HANDLE;
    switch (((cdHeader *) handle)->type) {
    case CD_HTYPE_SVCCTX: {
        cdSvc *svc = (cdSvc *) handle;
        /* For the server and the session the value is the handle itself, while the timeout below
           comes as a pointer to the number. The context only keeps the pointers; freeing it does
           not free what they point to. */
        if (attribute == CD_ATTR_SERVER) {
            svc->server = (cdServer *) value;
        } else if (attribute == CD_ATTR_SESSION) {
            svc->session = (cdSession *) value;
        } else if (attribute == CD_ATTR_CALL_TIMEOUT) {
            /* Clients before 18 do not know the call timeout, so setting it fails as it would with
               them, and callTimeoutMs keeps its former value. */
            if (cdClientVersion()[0] < 18)
                return cdFail(error, 24315, "illegal attribute type");
            svc->callTimeoutMs = *(const uint32_t *) value;
            cdLog("call-timeout %u", svc->callTimeoutMs);
        }
        /* Other attributes of the context are accepted without effect. */
        return CD_SUCCESS;
    }
    case CD_HTYPE_SESSION:
        if (attribute == CD_ATTR_USERNAME)
            copyAttributeText(((cdSession *) handle)->user, sizeof((cdSession *) handle)->user, value, size);
        return CD_SUCCESS; /* the password is taken and never kept nor written */
    default:
        return CD_SUCCESS; /* prefetch, charset forms, sizes: nothing the double uses */
    }
}

/* The double's own processor time (see ClientDouble.h). Nested entries count once. */
static __thread int t_cpuDepth;
static __thread long long t_excluded;     /* callback time within the current entry */
static __thread long long t_excludeStart;
static long long g_cpuNs;

long long cdCpuEnter(void)
{
    /* Only the outermost entry on a thread reads the clock; nested ones get -1, which cdCpuLeave
       takes as nothing to add. Each enter needs its leave on the same thread, or the depth stays
       wrong for later calls. */
    if (t_cpuDepth++ == 0) {
        t_excluded = 0;
        return cdThreadCpuNs();
    }
    return -1;
}

void cdCpuLeave(long long entered)
{
    --t_cpuDepth;
    /* Entered at 100 ns and left at 160 with 20 excluded, an entry adds 40. The total is shared by
       all threads, hence the atomic add; relaxed order is enough for a plain sum. */
    if (entered >= 0)
        __atomic_add_fetch(&g_cpuNs, cdThreadCpuNs() - entered - t_excluded, __ATOMIC_RELAXED);
}

/* One start time is kept per thread, so these pairs must not nest. They belong inside an entry,
   since the next outermost cdCpuEnter sets the excluded time back to 0. */
void cdCpuExcludeStart(void) { t_excludeStart = cdThreadCpuNs(); }
void cdCpuExcludeEnd(void) { t_excluded += cdThreadCpuNs() - t_excludeStart; }
/* Whole milliseconds, rounded down: 1,999,999 ns gives 1. Entries still open are not in the total,
   as time is added on leaving. */
long long cdCpuTotalMs(void) { return __atomic_load_n(&g_cpuNs, __ATOMIC_RELAXED) / 1000000; }
