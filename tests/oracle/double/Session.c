/* The double's connections: attach, log on and off, transactions, breaks, pings and the server's version. */
#include "DoubleHandles.h"

#include <stdio.h>
#include <string.h>

/* Plays the connection side of the client library: handles are checked by type, calls are logged,
   and state is kept in flags on the server, session and service context. Attach, logon, commit,
   rollback and ping first take their scripted delay, then their scripted error, and change flags
   only when both pass, so a failed call leaves the state as it was. Detach and logoff have no
   scripted steps. Attach also rereads the script, and the other calls use the one then current. */
static int sessionStep(cdSvc *svc, void *error, int step)
{
    cdScript *script = cdScriptCurrent();
    if (cdWait(svc, error, cdTakeDelay(&script->delayMs[step])) != CD_SUCCESS)
        return CD_ERROR;
    return cdScripted(error, &script->errors[step], svc ? svc->server : NULL);
}

/* A service context without a server passes as connected; only a server marked dead fails. */
static int deadServer(cdSvc *svc, void *error)
{
    if (svc->server && svc->server->dead)
        return cdFail(error, 3114, "not connected to ORACLE");
    return CD_SUCCESS;
}

static int serverAttach(void *server, void *error, const char *link, int32_t linkLength, uint32_t mode)
{
    (void) mode;
    if (!cdIs(server, CD_HTYPE_SERVER))
        return CD_INVALID_HANDLE;
    /* This comes before the current script is fetched, so a changed file already governs this
       attach. */
    cdScriptReload();
    char text[512];
    cdLogText(link ? link : "", link && linkLength > 0 ? (size_t) linkLength : 0, text, sizeof text);
    cdLog("attach %s", text);
    cdScript *script = cdScriptCurrent();
    /* An attach has no service context yet, so cdWait gets a zeroed one with no server and no
       break requested. */
    cdSvc none;
    memset(&none, 0, sizeof none);
    if (cdWait(&none, error, cdTakeDelay(&script->delayMs[CD_STEP_ATTACH])) != CD_SUCCESS
        || cdScripted(error, &script->errors[CD_STEP_ATTACH], NULL) != CD_SUCCESS)
        return CD_ERROR;
    ((cdServer *) server)->attached = 1;
    return CD_SUCCESS;
}

CD_EXPORT int OCIServerDetach(void *server, void *error, uint32_t mode)
{
    (void) error, (void) mode;
    if (!cdIs(server, CD_HTYPE_SERVER))
        return CD_INVALID_HANDLE;
    cdLog("double-cpu-ms %lld", cdCpuTotalMs());
    ((cdServer *) server)->attached = 0;
    cdLog("detach");
    return CD_SUCCESS;
}

CD_EXPORT int OCISessionBegin(void *svcHandle, void *error, void *sessionHandle, uint32_t credentials, uint32_t mode)
{
    (void) credentials, (void) mode;
    if (!cdIs(svcHandle, CD_HTYPE_SVCCTX) || !cdIs(sessionHandle, CD_HTYPE_SESSION))
        return CD_INVALID_HANDLE;
    cdSvc *svc = (cdSvc *) svcHandle;
    cdSession *session = (cdSession *) sessionHandle;
    /* Logged before the scripted step, so a refused logon still appears in the log. */
    cdLog("logon %s", session->user);
    if (sessionStep(svc, error, CD_STEP_LOGON) != CD_SUCCESS)
        return CD_ERROR;
    session->begun = 1;
    return CD_SUCCESS;
}

CD_EXPORT int OCISessionEnd(void *svcHandle, void *error, void *sessionHandle, uint32_t mode)
{
    (void) error, (void) mode, (void) svcHandle;
    if (!cdIs(sessionHandle, CD_HTYPE_SESSION))
        return CD_INVALID_HANDLE;
    ((cdSession *) sessionHandle)->begun = 0;
    cdLog("logoff");
    return CD_SUCCESS;
}

/* Packs five version parts into 32 bits, whose widths changed with release 18: 8, 8, 4, 8 and 4
   bits from then on, 8, 4, 8, 4 and 8 before. 19.3.0.0.0 becomes 0x13030000 and 11.2.0.4.0 becomes
   0x0B200400. */
static uint32_t releaseNumber(const int v[5])
{
    if (v[0] >= 18)
        return (uint32_t) v[0] << 24 | (uint32_t) v[1] << 16 | (uint32_t) v[2] << 12 | (uint32_t) v[3] << 4 | (uint32_t) v[4];
    return (uint32_t) v[0] << 24 | (uint32_t) v[1] << 20 | (uint32_t) v[2] << 12 | (uint32_t) v[3] << 8 | (uint32_t) v[4];
}

static int serverRelease(void *svcHandle, void *error, char *buffer, uint32_t bufferSize, uint32_t *version)
{
    if (!cdIs(svcHandle, CD_HTYPE_SVCCTX))
        return CD_INVALID_HANDLE;
    if (deadServer((cdSvc *) svcHandle, error) != CD_SUCCESS)
        return CD_ERROR;
    /* The version comes from the script current at this call, so it can change with a later
       attach. */
    const int *v = cdScriptCurrent()->server;
    snprintf(buffer, bufferSize, "Oracle Database %d Enterprise Edition Release %d.%d.%d.%d.%d - Production (test double)",
             v[0], v[0], v[1], v[2], v[3], v[4]);
    *version = releaseNumber(v);
    return CD_SUCCESS;
}

CD_EXPORT int OCIServerRelease(void *svc, void *error, char *buffer, uint32_t bufferSize, uint8_t type, uint32_t *version)
{
    (void) type;
    return serverRelease(svc, error, buffer, bufferSize, version);
}

CD_EXPORT int OCIServerRelease2(void *svc, void *error, char *buffer, uint32_t bufferSize, uint8_t type, uint32_t *version,
                                uint32_t mode)
{
    (void) type, (void) mode;
    return serverRelease(svc, error, buffer, bufferSize, version);
}

static int endTransaction(void *svcHandle, void *error, int step, const char *what)
{
    if (!cdIs(svcHandle, CD_HTYPE_SVCCTX))
        return CD_INVALID_HANDLE;
    cdSvc *svc = (cdSvc *) svcHandle;
    cdLog("%s", what);
    /* The dead check comes first, so a lost connection uses up neither a delay nor an error
       scripted to happen once. */
    if (deadServer(svc, error) != CD_SUCCESS || sessionStep(svc, error, step) != CD_SUCCESS)
        return CD_ERROR;
    /* Reached only on success: a failed commit or rollback leaves the transaction open. */
    if (svc->session)
        svc->session->inTransaction = 0;
    return CD_SUCCESS;
}

CD_EXPORT int OCITransCommit(void *svc, void *error, uint32_t flags)
{
    (void) flags;
    return endTransaction(svc, error, CD_STEP_COMMIT, "commit");
}

CD_EXPORT int OCITransRollback(void *svc, void *error, uint32_t flags)
{
    (void) flags;
    return endTransaction(svc, error, CD_STEP_ROLLBACK, "rollback");
}

CD_EXPORT int OCIBreak(void *handle, void *error)
{
    (void) error;
    if (!cdIs(handle, CD_HTYPE_SVCCTX))
        return CD_INVALID_HANDLE;
    cdSvc *svc = (cdSvc *) handle;
    cdLog("break%s", svc->inCall ? "" : " (no call running)");
    /* inCall is set only while an execute or fetch waits out its delay, so the request has to come
       from another thread in that time. Otherwise the break is just logged, and the call succeeds
       either way. */
    if (svc->inCall)
        svc->breakRequested = 1;
    return CD_SUCCESS;
}

CD_EXPORT int OCIPing(void *svcHandle, void *error, uint32_t mode)
{
    (void) mode;
    if (!cdIs(svcHandle, CD_HTYPE_SVCCTX))
        return CD_INVALID_HANDLE;
    cdSvc *svc = (cdSvc *) svcHandle;
    cdLog("ping");
    if (deadServer(svc, error) != CD_SUCCESS)
        return CD_ERROR;
    return sessionStep(svc, error, CD_STEP_PING);
}

CD_EXPORT int OCIServerAttach(void *server, void *error, const char *link, int32_t linkLength, uint32_t mode)
{
    /* The work sits in serverAttach so that its early returns, too, pass through cdCpuLeave. */
    const long long cpu = cdCpuEnter();
    const int status = serverAttach(server, error, link, linkLength, mode);
    cdCpuLeave(cpu);
    return status;
}
