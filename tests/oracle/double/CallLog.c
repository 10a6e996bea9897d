/* The double's log: one line per call the tests look at, appended whole. */
#include "ClientDouble.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static cdLock *g_logLock;

void cdLog(const char *format, ...)
{
    const char *path = getenv("NEOGRID_OCI_DOUBLE_LOG");
    if (!path || !*path)
        return;
    char line[8192];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    strcat(line, "\n");
    if (!g_logLock)
        g_logLock = cdLockNew(); /* first call is on the loading thread: ODPI asks the version first */
    cdLockTake(g_logLock);
    FILE *file = fopen(path, "ab");
    if (file) {
        fputs(line, file);
        fclose(file);
    }
    cdLockGive(g_logLock);
}

void cdLogText(const char *value, size_t length, char *out, size_t outSize)
{
    size_t o = 0;
    for (size_t i = 0; i < length && o + 3 < outSize; ++i) {
        const char c = value[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == '\\') {
            out[o++] = '\\';
            out[o++] = c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        } else {
            out[o++] = c;
        }
        if (o >= 200 && i + 1 < length) {
            out[o++] = '.';
            out[o++] = '.';
            out[o++] = '.';
            break;
        }
    }
    out[o] = '\0';
}
