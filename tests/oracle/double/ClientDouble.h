/*
 * A test double of Oracle's client library (libclntsh.so, oci.dll): the OCI
 * entry points that ODPI-C 3.0.0 calls on the module's paths, answered from a
 * script and recorded in a log (formats in tests/oracle/double/README.md).
 *
 * It is a double of the client library, not a database: it proves the
 * driver's contract with ODPI-C and Oracle's data formats (NUMBER in Oracle's
 * base-100 form, DATE as OCIDate, texts in the session's UTF-8, long texts
 * through dynamic defines), never what the SQL means.
 *
 * Constants are ODPI-C's own names for them (dpiImpl.h's DPI_OCI_*, DPI_SQLT_*)
 * with the double's prefix; no Oracle header is used.
 */
#ifndef NEOGRID_CLIENT_DOUBLE_H
#define NEOGRID_CLIENT_DOUBLE_H

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#define CD_EXPORT __declspec(dllexport)
#else
#define CD_EXPORT __attribute__((visibility("default")))
#endif

/* Return codes. */
#define CD_SUCCESS 0
#define CD_ERROR (-1)
#define CD_INVALID_HANDLE (-2)
#define CD_NO_DATA 100
#define CD_CONTINUE (-24200)

/* Handle and descriptor types. */
#define CD_HTYPE_ENV 1
#define CD_HTYPE_ERROR 2
#define CD_HTYPE_SVCCTX 3
#define CD_HTYPE_STMT 4
#define CD_HTYPE_BIND 5
#define CD_HTYPE_DEFINE 6
#define CD_HTYPE_DESCRIBE 7
#define CD_HTYPE_SERVER 8
#define CD_HTYPE_SESSION 9
#define CD_HTYPE_TRANS 10
#define CD_DTYPE_LOB 50
#define CD_DTYPE_PARAM 53
#define CD_DTYPE_TIMESTAMP_LTZ 70

/* Attributes. */
#define CD_ATTR_DATA_SIZE 1
#define CD_ATTR_DATA_TYPE 2
#define CD_ATTR_NAME 4
#define CD_ATTR_PRECISION 5
#define CD_ATTR_SCALE 6 /* also the service context's server */
#define CD_ATTR_SERVER 6
#define CD_ATTR_SESSION 7 /* also a column's nullability */
#define CD_ATTR_IS_NULL 7
#define CD_ATTR_ROW_COUNT 9
#define CD_ATTR_PREFETCH_ROWS 11
#define CD_ATTR_PARAM_COUNT 18
#define CD_ATTR_USERNAME 22
#define CD_ATTR_PASSWORD 23
#define CD_ATTR_STMT_TYPE 24
#define CD_ATTR_CHARSET_ID 31
#define CD_ATTR_CHARSET_FORM 32
#define CD_ATTR_MAXDATA_SIZE 33
#define CD_ATTR_PARSE_ERROR_OFFSET 129
#define CD_ATTR_SERVER_STATUS 143
#define CD_ATTR_STATEMENT 144
#define CD_ATTR_STMTCACHESIZE 176
#define CD_ATTR_BIND_COUNT 190
#define CD_ATTR_ROWS_FETCHED 197
#define CD_ATTR_STMT_IS_RETURNING 218
#define CD_ATTR_NCHARSET_ID 262
#define CD_ATTR_CHAR_SIZE 286
#define CD_ATTR_DRIVER_NAME 424
#define CD_ATTR_UB8_ROW_COUNT 457
#define CD_ATTR_ERROR_IS_RECOVERABLE 472
#define CD_ATTR_TRANSACTION_IN_PROGRESS 484
#define CD_ATTR_CALL_TIMEOUT 531

/* Oracle's external data types (SQLT_*). */
#define CD_SQLT_CHR 1
#define CD_SQLT_NUM 2
#define CD_SQLT_INT 3
#define CD_SQLT_VNU 6
#define CD_SQLT_LNG 8
#define CD_SQLT_DAT 12
#define CD_SQLT_BFLOAT 21
#define CD_SQLT_BDOUBLE 22
#define CD_SQLT_BIN 23
#define CD_SQLT_UIN 68
#define CD_SQLT_AFC 96
#define CD_SQLT_IBFLOAT 100
#define CD_SQLT_IBDOUBLE 101
#define CD_SQLT_RDD 104
#define CD_SQLT_CLOB 112
#define CD_SQLT_BLOB 113
#define CD_SQLT_ODT 156
#define CD_SQLT_TIMESTAMP 187

/* Statement types, execute modes, character set ids. */
#define CD_STMT_SELECT 1
#define CD_STMT_UPDATE 2
#define CD_STMT_DELETE 3
#define CD_STMT_INSERT 4
#define CD_STMT_CREATE 5
#define CD_STMT_DROP 6
#define CD_STMT_ALTER 7
#define CD_STMT_BEGIN 8
#define CD_STMT_DECLARE 9
#define CD_STMT_CALL 10
#define CD_STMT_MERGE 16
#define CD_EXEC_DESCRIBE_ONLY 0x10
#define CD_EXEC_COMMIT_ON_SUCCESS 0x20
#define CD_EXEC_PARSE_ONLY 0x100
#define CD_DYNAMIC_FETCH 2
#define CD_CHARSET_UTF8 873
#define CD_CHARSET_ASCII 1
#define CD_NLS_CHARSET_MAXBYTESZ 91
#define CD_IND_NULL (-1)
#define CD_FIRST_PIECE 1
#define CD_NEXT_PIECE 2
#define CD_LAST_PIECE 3

/* Oracle's OCIDate, as ODPI-C declares it (dpiOciDate). */
typedef struct {
    int16_t year;
    uint8_t month, day, hour, minute, second;
} cdOciDate;

/* ---- the script (Script.c) ---- */

enum { CD_STEP_PREPARE, CD_STEP_BIND, CD_STEP_EXECUTE, CD_STEP_FETCH, CD_STEP_COMMIT, CD_STEP_ROLLBACK,
       CD_STEP_PING, CD_STEP_ATTACH, CD_STEP_LOGON, CD_STEP_COUNT };

typedef struct {
    char *name;
    uint16_t sqlt;     /* the type Oracle describes: CD_SQLT_NUM, CD_SQLT_CHR ... */
    uint16_t size;     /* bytes (texts, raw) */
    int16_t precision; /* NUMBER */
    int8_t scale;      /* NUMBER; -127 for FLOAT and plain NUMBER */
    uint8_t nullable;
} cdColumn;

typedef struct {
    int set;
    int once;     /* the error comes the first time only */
    int fired;
    int code;     /* ORA code */
    char *message;/* "ORA-01013: user requested cancel of current operation" */
    long afterRows; /* fetch: rows delivered before the error */
} cdScriptedError;

typedef struct {
    char *name;  /* upper case, without ':' */
    char *value; /* as the log writes it; "NULL" */
} cdBindCondition;

typedef struct cdRule {
    char *text;      /* the statement's text, blanks collapsed */
    int isPattern;   /* '%' stands for any text, as in LIKE */
    cdColumn *columns;
    size_t columnCount;
    char **rowFields; /* rowCount x columnCount; NULL is SQL NULL */
    size_t rowCount;
    size_t rowCapacity;
    long affected;
    int delayMs[CD_STEP_COUNT];
    cdScriptedError errors[CD_STEP_COUNT];
    cdBindCondition *conditions;
    size_t conditionCount;
} cdRule;

typedef struct {
    int client[5];
    int server[5];
    uint16_t serverCharset;
    int delayMs[CD_STEP_COUNT];            /* session-wide steps: attach, logon, commit ... */
    cdScriptedError errors[CD_STEP_COUNT];
    cdRule *rules;
    size_t ruleCount;
} cdScript;

/* The script in force, read again whenever its file changed. Never null. */
cdScript *cdScriptCurrent(void);
/* The client version the library reports: read once, at the first call. */
const int *cdClientVersion(void);
/* Reads the script file again (a server attach); an unchanged text keeps its state. */
void cdScriptReload(void);
/* The first rule whose text matches (and, with `binds`, whose conditions hold). */
cdRule *cdScriptFind(cdScript *script, const char *sql, size_t length, int (*boundValue)(void *ctx, const char *name,
                     char *out, size_t outSize), void *ctx);

/* ---- Oracle's formats (OracleFormats.c) ---- */

/* Text ("-12.5", "1e3" not accepted) to Oracle NUMBER (22 bytes, length first). 0 if not a number. */
int cdNumberFromText(const char *text, size_t length, unsigned char number[22]);
/* Oracle NUMBER to its plain decimal text. */
void cdNumberToText(const unsigned char number[22], char *out, size_t outSize);
/* "YYYY-MM-DD" or "YYYY-MM-DD HH:MI:SS". 0 if not a date. */
int cdDateFromText(const char *text, size_t length, cdOciDate *date);
void cdDateToText(const cdOciDate *date, char *out, size_t outSize);

/* ---- the log (CallLog.c) ---- */

/* One line, written whole; nothing when NEOGRID_OCI_DOUBLE_LOG is unset. */
void cdLog(const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;
/* A value as the log shows it: tabs, line breaks and backslashes escaped, cut at 200 bytes. */
void cdLogText(const char *value, size_t length, char *out, size_t outSize);

/* ---- platform (Platform.c) ---- */

void cdSleepMs(int ms);
/* Whether this thread holds the system loader's lock (inside a DLL's load or
 * unload on Windows, where calling into a client library can deadlock); 0
 * where the platform cannot tell. */
int cdUnderLoaderLock(void);
/* The calling thread's processor time so far, in nanoseconds. */
long long cdThreadCpuNs(void);

/* The double's own processor time, for the benchmark through it: the entry
 * points that do the work (reading the script, prepare, execute, fetch)
 * count their thread's time, less what the driver's callbacks they call
 * take; the total is logged at each server detach ("double-cpu-ms"). */
long long cdCpuEnter(void);
void cdCpuLeave(long long entered);
void cdCpuExcludeStart(void);
void cdCpuExcludeEnd(void);
long long cdCpuTotalMs(void);
long long cdNowMs(void);
typedef struct cdLock cdLock;
cdLock *cdLockNew(void);
void cdLockFree(cdLock *lock);
void cdLockTake(cdLock *lock);
void cdLockGive(cdLock *lock);
/* Thread-local keys for ODPI-C's error buffers. */
void *cdKeyNew(void (*destroy)(void *));
void cdKeyFree(void *key);
void *cdKeyGet(void *key);
void cdKeySet(void *key, void *value);

#endif
