/*
 * The double's statements: prepare, bind by name, execute, describe, define
 * and array fetch. A statement is answered by the script's first rule whose
 * text (blanks collapsed) and bound values match; rows are kept as text and
 * converted into whatever type each define asks for, in Oracle's formats.
 */
#include "DoubleHandles.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Answers SQL statements from the script's rules. stmtPrepare copies the text into a statement,
   bindByName records the caller's buffers, stmtExecute picks the rule by text and bound values,
   and stmtFetch converts the rule's rows into the buffers that defineByPos recorded. Buffers are
   kept by address, read at execute and written at fetch, so they must stay valid until then.
   Describing, defining and fetching all work on the rule that execute chose and fail before it.
   The exported prepare, execute and fetch functions wrap the static ones to measure CPU time. */
double cdPlainToDouble(const char *text);

/* ---- the statement's text ---- */

static uint16_t statementTypeOf(const char *sql, size_t length)
{
    size_t i = 0;
    /* Opening brackets are skipped so that "(select ..." still counts as a query. */
    while (i < length && (isspace((unsigned char) sql[i]) || sql[i] == '('))
        ++i;
    char word[16];
    size_t n = 0;
    while (i < length && n < sizeof word - 1 && isalpha((unsigned char) sql[i]))
        word[n++] = (char) tolower((unsigned char) sql[i++]);
    word[n] = '\0';
    static const struct { const char *word; uint16_t type; } kinds[] = {
        {"select", CD_STMT_SELECT}, {"with", CD_STMT_SELECT}, {"update", CD_STMT_UPDATE}, {"delete", CD_STMT_DELETE},
        {"insert", CD_STMT_INSERT}, {"create", CD_STMT_CREATE}, {"drop", CD_STMT_DROP}, {"alter", CD_STMT_ALTER},
        {"begin", CD_STMT_BEGIN}, {"declare", CD_STMT_DECLARE}, {"call", CD_STMT_CALL}, {"merge", CD_STMT_MERGE}};
    for (size_t k = 0; k < sizeof kinds / sizeof kinds[0]; ++k)
        if (strcmp(word, kinds[k].word) == 0)
            return kinds[k].type;
    /* An unlisted first word, or none at all as when the text opens with a comment, gives 0, which
       execute treats as not a query. */
    return 0;
}

/* Calls `found` for each placeholder (":NAME", upper case) outside literals and comments. Stops at a non-zero return. */
static int eachPlaceholder(const char *sql, size_t length, int (*found)(void *ctx, const char *name), void *ctx)
{
    /* Each branch must leave i on the last character it used, because the loop itself steps past
       it. */
    for (size_t i = 0; i < length; ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            /* A doubled quote needs no special case: 'it''s' reads as two literals side by side. */
            for (++i; i < length && sql[i] != c; ++i) {}
        } else if (c == '-' && i + 1 < length && sql[i + 1] == '-') {
            while (i < length && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < length && sql[i + 1] == '*') {
            /* The scan stops on the star, and the step after it moves to the slash. */
            for (i += 2; i + 1 < length && !(sql[i] == '*' && sql[i + 1] == '/'); ++i) {}
            ++i;
        } else if (c == ':' && i + 1 < length && (isalnum((unsigned char) sql[i + 1]) || sql[i + 1] == '_')
                   && (i == 0 || sql[i - 1] != ':')) {
            /* The character after the colon must be a letter, digit or underscore, which rules out
               ":=", and the one before must not be a colon, which rules out "::". A name over 127
               characters is cut, but all of it is still consumed. */
            char name[128];
            size_t n = 0;
            for (++i; i < length && (isalnum((unsigned char) sql[i]) || sql[i] == '_' || sql[i] == '$' || sql[i] == '#'); ++i)
                if (n < sizeof name - 1)
                    name[n++] = (char) toupper((unsigned char) sql[i]);
            name[n] = '\0';
            /* The name loop ended one character past the name; stepping back lets the outer loop
               examine that character. */
            --i;
            const int stop = found(ctx, name);
            if (stop)
                return stop;
        }
    }
    return 0;
}

static int sameName(void *ctx, const char *name)
{
    return strcmp((const char *) ctx, name) == 0;
}

/* ---- values as the log and the script's conditions write them ---- */

static const char *typeName(uint16_t dty)
{
    switch (dty) {
    case CD_SQLT_VNU: case CD_SQLT_NUM: return "NUMBER";
    case CD_SQLT_ODT: case CD_SQLT_DAT: return "DATE";
    case CD_SQLT_CHR: return "VARCHAR2";
    case CD_SQLT_AFC: return "CHAR";
    case CD_SQLT_BIN: return "RAW";
    case CD_SQLT_LNG: return "LONG";
    case CD_SQLT_INT: return "INTEGER";
    case CD_SQLT_BDOUBLE: case CD_SQLT_IBDOUBLE: return "BINARY_DOUBLE";
    default: return "OTHER";
    }
}

/* A bound value's length: its length array's, else the buffer's size. */
static size_t boundLength(const cdClientBuffer *b)
{
    /* Only the first element is read, which is enough because array binds are refused. */
    return b->length32 ? *b->length32 : b->length16 ? *b->length16 : (size_t) b->valueSize;
}

/* Writes a bound value as text for both the log and the script's when conditions, so a condition
   must be spelled in exactly these formats. RAW is upper-case hex, for example. */
static void bindText(const cdBind *bind, char *out, size_t outSize)
{
    /* The indicator is checked before the buffer, whose content means nothing for a NULL. A
       condition can test for this with the word NULL. */
    if (bind->buffer.indicator && *bind->buffer.indicator == CD_IND_NULL) {
        snprintf(out, outSize, "NULL");
        return;
    }
    switch (bind->buffer.dty) {
    case CD_SQLT_VNU: cdNumberToText((const unsigned char *) bind->buffer.value, out, outSize); return;
    case CD_SQLT_ODT: cdDateToText((const cdOciDate *) bind->buffer.value, out, outSize); return;
    case CD_SQLT_INT: snprintf(out, outSize, "%lld", (long long) *(const int64_t *) bind->buffer.value); return;
    case CD_SQLT_BIN: {
        const size_t length = boundLength(&bind->buffer);
        size_t o = 0;
        /* Room is needed for two digits and the terminator, so a long value is cut at a whole
           byte: a buffer of 8 holds three bytes as six digits. */
        for (size_t i = 0; i < length && o + 3 < outSize; ++i)
            o += (size_t) snprintf(out + o, outSize - o, "%02X", ((const unsigned char *) bind->buffer.value)[i]);
        return;
    }
    default: {
        const size_t length = boundLength(&bind->buffer);
        cdLogText((const char *) bind->buffer.value, length, out, outSize);
        return;
    }
    }
}

/* The callback that cdScriptFind uses to ask for values, with the statement as its context. A
   result of 0 means that no bind has this name. */
static int boundValue(void *ctx, const char *name, char *out, size_t outSize)
{
    for (const cdBind *b = ((const cdStmt *) ctx)->binds; b; b = b->next)
        if (strcmp(b->name, name) == 0) {
            bindText(b, out, outSize);
            return 1;
        }
    return 0;
}

static int notBound(void *ctx, const char *name)
{
    /* Only whether the bind exists matters here, so a buffer too short for the value is enough. */
    char ignored[8];
    return !boundValue(ctx, name, ignored, sizeof ignored);
}

/* ---- statements ---- */

void cdStmtFree(cdStmt *stmt)
{
    /* The next link is read before the bind that holds it is freed. */
    for (cdBind *b = stmt->binds; b;) {
        cdBind *next = b->next;
        b->h.magic = 0;
        free(b);
        b = next;
    }
    for (size_t i = 0; i < stmt->defineCapacity; ++i)
        if (stmt->defines[i]) {
            stmt->defines[i]->h.magic = 0;
            free(stmt->defines[i]);
        }
    free(stmt->defines);
    free(stmt->sql);
    stmt->h.magic = 0;
    free(stmt);
}

/* A statement's text as the log writes it; a role's password travels in its
 * statement's text, and the log keeps it out. */
static void loggedText(const char *sql, size_t length, char *out, size_t size)
{
    cdLogText(sql, length, out, size);
    char *password = strstr(out, "IDENTIFIED BY ");
    /* strcpy also writes the terminator, so everything after the marker goes, not just the next
       word. */
    if (password && (size_t) (password - out) + strlen("IDENTIFIED BY ***") < size)
        strcpy(password + strlen("IDENTIFIED BY "), "***");
}

/* Finds a rule by text alone, for the prepare and bind steps, where values are not yet known. If
   several rules share a text, the first one supplies those steps' errors, even when execute later
   picks another by its conditions. */
static cdRule *ruleByText(const cdStmt *stmt)
{
    return cdScriptFind(cdScriptCurrent(), stmt->sql, stmt->sqlLength, NULL, NULL);
}

static int stmtPrepare(void *svcHandle, void **stmtHandle, void *error, const char *sql, uint32_t sqlLength,
                              const char *key, uint32_t keyLength, uint32_t language, uint32_t mode)
{
    (void) key, (void) keyLength, (void) language, (void) mode;
    if (!cdIs(svcHandle, CD_HTYPE_SVCCTX))
        return CD_INVALID_HANDLE;
    cdSvc *svc = (cdSvc *) svcHandle;
    cdStmt *stmt = (cdStmt *) calloc(1, sizeof *stmt);
    stmt->h.magic = CD_MAGIC;
    stmt->h.type = CD_HTYPE_STMT;
    stmt->svc = svc;
    /* The text is copied because later binds and executes search it again, after the caller may
       have released its own. */
    stmt->sql = (char *) malloc(sqlLength + 1);
    memcpy(stmt->sql, sql, sqlLength);
    stmt->sql[sqlLength] = '\0';
    stmt->sqlLength = sqlLength;
    stmt->statementType = statementTypeOf(sql, sqlLength);
    char text[512];
    loggedText(sql, sqlLength, text, sizeof text);
    cdLog("prepare %s", text);
    cdRule *rule = ruleByText(stmt);
    /* A statement without a rule passes here and is refused only at execute. On a scripted error
       the statement is freed before the environment has adopted it, and the caller's handle is not
       written. */
    if (rule && cdScripted(error, &rule->errors[CD_STEP_PREPARE], svc->server) != CD_SUCCESS) {
        cdStmtFree(stmt);
        return CD_ERROR;
    }
    cdAdopt(svc->env, &stmt->h);
    *stmtHandle = stmt;
    return CD_SUCCESS;
}

CD_EXPORT int OCIStmtRelease(void *stmtHandle, void *error, const char *key, uint32_t keyLength, uint32_t mode)
{
    (void) error, (void) key, (void) keyLength, (void) mode;
    if (!cdIs(stmtHandle, CD_HTYPE_STMT))
        return CD_INVALID_HANDLE;
    cdLog("release");
    /* This must come first, because the header being unlinked lies in the memory that cdStmtFree
       releases. */
    cdDisown((cdHeader *) stmtHandle);
    cdStmtFree((cdStmt *) stmtHandle);
    return CD_SUCCESS;
}

/* Each attribute is written in its own width, from one byte to eight, so the caller's variable
   must have the matching type. */
int cdStmtAttrGet(const cdStmt *stmt, void *value, uint32_t *size, uint32_t attribute)
{
    switch (attribute) {
    case CD_ATTR_STMT_TYPE: *(uint16_t *) value = stmt->statementType; return CD_SUCCESS;
    case CD_ATTR_STMT_IS_RETURNING: *(uint8_t *) value = 0; return CD_SUCCESS;
    /* Columns are counted only once a query has been executed, describe-only included; before
       that, and for other statements, the answer is 0. */
    case CD_ATTR_PARAM_COUNT:
        *(uint32_t *) value = stmt->described && stmt->rule ? (uint32_t) stmt->rule->columnCount : 0;
        return CD_SUCCESS;
    case CD_ATTR_ROWS_FETCHED: *(uint32_t *) value = stmt->rowsFetched; return CD_SUCCESS;
    case CD_ATTR_ROW_COUNT: *(uint32_t *) value = (uint32_t) stmt->rowCount; return CD_SUCCESS;
    case CD_ATTR_UB8_ROW_COUNT: *(uint64_t *) value = stmt->rowCount; return CD_SUCCESS;
    case CD_ATTR_PARSE_ERROR_OFFSET: *(uint16_t *) value = 0; return CD_SUCCESS;
    /* The pointer leads into the statement's own copy and is valid until the statement is
       released. */
    case CD_ATTR_STATEMENT:
        *(const char **) value = stmt->sql;
        if (size)
            *size = (uint32_t) stmt->sqlLength;
        return CD_SUCCESS;
    default: return CD_ERROR;
    }
}

/* ---- binds ---- */

static int bindByName(void *stmtHandle, void **bindHandle, void *error, const char *placeholder, int32_t placeholderLength,
                      cdClientBuffer buffer, uint32_t maxArray, uint32_t mode)
{
    if (!cdIs(stmtHandle, CD_HTYPE_STMT))
        return CD_INVALID_HANDLE;
    cdStmt *stmt = (cdStmt *) stmtHandle;
    char name[128];
    size_t n = 0;
    /* A leading colon is optional: ":id" and "id" both become ID, the form eachPlaceholder
       reports. */
    for (int32_t i = placeholder[0] == ':' ? 1 : 0; i < placeholderLength && n < sizeof name - 1; ++i)
        name[n++] = (char) toupper((unsigned char) placeholder[i]);
    name[n] = '\0';
    cdRule *rule = ruleByText(stmt);
    if (rule && cdScripted(error, &rule->errors[CD_STEP_BIND], stmt->svc->server) != CD_SUCCESS)
        return CD_ERROR;
    /* The name must occur in the SQL outside literals and comments; sameName ends the search at
       the first hit. */
    if (!eachPlaceholder(stmt->sql, stmt->sqlLength, sameName, name))
        return cdFail(error, 1036, "illegal variable name/number");
    if (maxArray > 0 || mode != 0) {
        cdLog("unsupported bind %s (array %u, mode %u)", name, maxArray, mode);
        return cdFail(error, 3001, "unimplemented feature (array and piecewise binds are not in the test double)");
    }
    cdBind *bind = NULL;
    /* Binding a name again finds its existing entry, so the handle given out earlier stays valid
       and only its buffer is replaced. */
    for (cdBind *b = stmt->binds; b; b = b->next)
        if (strcmp(b->name, name) == 0)
            bind = b;
    if (!bind) {
        bind = (cdBind *) calloc(1, sizeof *bind);
        bind->h.magic = CD_MAGIC;
        bind->h.type = CD_HTYPE_BIND;
        snprintf(bind->name, sizeof bind->name, "%s", name);
        /* New binds go to the front of the list, so execute logs them newest first. */
        bind->next = stmt->binds;
        stmt->binds = bind;
    }
    /* This copies the description, not the value. The caller can change the value between executes
       without binding again. */
    bind->buffer = buffer;
    *bindHandle = bind;
    return CD_SUCCESS;
}

CD_EXPORT int OCIBindByName(void *stmt, void **bind, void *error, const char *placeholder, int32_t placeholderLength,
                            void *value, int32_t valueSize, uint16_t dty, void *indicator, uint16_t *length,
                            uint16_t *returnCode, uint32_t maxArray, uint32_t *currentArray, uint32_t mode)
{
    (void) returnCode, (void) currentArray;
    /* This variant has 16-bit lengths and the other one 32-bit; the unused pointer stays NULL,
       which tells later code which of them to use. */
    const cdClientBuffer buffer = {value, valueSize, dty, (int16_t *) indicator, NULL, length};
    return bindByName(stmt, bind, error, placeholder, placeholderLength, buffer, maxArray, mode);
}

CD_EXPORT int OCIBindByName2(void *stmt, void **bind, void *error, const char *placeholder, int32_t placeholderLength,
                             void *value, int64_t valueSize, uint16_t dty, void *indicator, uint32_t *length,
                             uint16_t *returnCode, uint32_t maxArray, uint32_t *currentArray, uint32_t mode)
{
    (void) returnCode, (void) currentArray;
    const cdClientBuffer buffer = {value, valueSize, dty, (int16_t *) indicator, length, NULL};
    return bindByName(stmt, bind, error, placeholder, placeholderLength, buffer, maxArray, mode);
}

/* ---- execute and describe ---- */

static const char *modeName(uint32_t mode)
{
    /* The order decides when several bits are set: parse-only hides describe-only, and both hide
       commit-on-success. */
    if (mode & CD_EXEC_PARSE_ONLY)
        return "parse-only";
    if (mode & CD_EXEC_DESCRIBE_ONLY)
        return "describe-only";
    if (mode & CD_EXEC_COMMIT_ON_SUCCESS)
        return "commit-on-success";
    return "default";
}

static int stmtExecute(void *svcHandle, void *stmtHandle, void *error, uint32_t iterations, uint32_t rowOffset,
                             const void *snapIn, void *snapOut, uint32_t mode)
{
    (void) rowOffset, (void) snapIn, (void) snapOut;
    if (!cdIs(svcHandle, CD_HTYPE_SVCCTX) || !cdIs(stmtHandle, CD_HTYPE_STMT))
        return CD_INVALID_HANDLE;
    cdSvc *svc = (cdSvc *) svcHandle;
    cdStmt *stmt = (cdStmt *) stmtHandle;
    const int query = stmt->statementType == CD_STMT_SELECT;
    const int parseOnly = (mode & (CD_EXEC_PARSE_ONLY | CD_EXEC_DESCRIBE_ONLY)) != 0;
    cdLog("execute %s %u", modeName(mode), iterations);
    /* The previous run's results are dropped before any check, so after a failed execute a fetch
       reports "fetch out of sequence" instead of old rows. */
    stmt->described = 0;
    stmt->nextRow = 0;
    stmt->rowsFetched = 0;
    stmt->rowCount = 0;
    if (svc->server && svc->server->dead)
        return cdFail(error, 3114, "not connected to ORACLE");
    /* A query may run with 0 iterations, which executes it without fetching, but other statements
       need at least one unless they are only parsed. */
    if (!query && iterations == 0 && !parseOnly)
        return cdFail(error, 24333, "zero iteration count");
    if (!parseOnly) {
        for (const cdBind *b = stmt->binds; b; b = b->next) {
            char value[512];
            bindText(b, value, sizeof value);
            cdLog("bind %s %s %s", b->name, typeName(b->buffer.dty), value);
        }
        /* notBound returns non-zero for a placeholder without a bind, which ends the walk and
           makes the result true. */
        if (eachPlaceholder(stmt->sql, stmt->sqlLength, notBound, stmt))
            return cdFail(error, 1008, "not all variables bound");
    }
    /* Parsing and describing pass no value callback, so conditions are ignored and the first rule
       with this text is chosen. */
    cdRule *rule = cdScriptFind(cdScriptCurrent(), stmt->sql, stmt->sqlLength, parseOnly ? NULL : boundValue, stmt);
    if (!rule) {
        char text[512];
        loggedText(stmt->sql, stmt->sqlLength, text, sizeof text);
        cdLog("unscripted %s", text);
        return cdFail(error, 900, "invalid SQL statement (the test double's script has no rule for it)");
    }
    stmt->rule = rule;
    /* The flag covers only the wait, the one part of the call that takes time. A request left from
       an earlier call is cleared so that it cannot end this one. */
    svc->inCall = 1;
    svc->breakRequested = 0;
    const int waited = cdWait(svc, error, cdTakeDelay(&rule->delayMs[CD_STEP_EXECUTE]));
    svc->inCall = 0;
    if (waited != CD_SUCCESS || cdScripted(error, &rule->errors[CD_STEP_EXECUTE], svc->server) != CD_SUCCESS)
        return CD_ERROR;
    if (query) {
        /* Set only after the delay and the scripted error have passed; this is what permits
           describing and fetching. A describe-only execute gets it too. */
        stmt->described = 1;
        return CD_SUCCESS;
    }
    if (parseOnly)
        return CD_SUCCESS;
    /* Parse-only calls have already returned, so they neither report affected rows nor open a
       transaction. */
    stmt->rowCount = (uint64_t) rule->affected;
    if (svc->session)
        svc->session->inTransaction = (mode & CD_EXEC_COMMIT_ON_SUCCESS) ? 0 : 1;
    /* The implicit commit is logged like an explicit one, but it does not go through the commit
       step, so that step's scripted delay and error do not apply. */
    if (mode & CD_EXEC_COMMIT_ON_SUCCESS)
        cdLog("commit");
    return CD_SUCCESS;
}

CD_EXPORT int OCIParamGet(const void *handle, uint32_t handleType, void *error, void **parameter, uint32_t position)
{
    (void) handleType;
    if (!cdIs(handle, CD_HTYPE_STMT))
        return CD_INVALID_HANDLE;
    const cdStmt *stmt = (const cdStmt *) handle;
    /* Positions count from 1, so the last valid one equals the column count. */
    if (!stmt->described || !stmt->rule || position == 0 || position > stmt->rule->columnCount)
        return cdFail(error, 24334, "no descriptor for this position");
    cdParam *param = (cdParam *) calloc(1, sizeof *param);
    param->h.magic = CD_MAGIC;
    param->h.type = CD_DTYPE_PARAM;
    /* This points into the script's rule, and since scripts are kept, the column outlives the
       statement. */
    param->column = &stmt->rule->columns[position - 1];
    *parameter = param;
    return CD_SUCCESS;
}

int cdParamAttrGet(const cdParam *param, void *value, uint32_t *size, uint32_t attribute)
{
    const cdColumn *c = param->column;
    const int text = c->sqlt == CD_SQLT_CHR || c->sqlt == CD_SQLT_AFC;
    switch (attribute) {
    case CD_ATTR_NAME:
        *(const char **) value = c->name;
        if (size)
            *size = (uint32_t) strlen(c->name);
        return CD_SUCCESS;
    case CD_ATTR_DATA_TYPE: *(uint16_t *) value = c->sqlt; return CD_SUCCESS;
    case CD_ATTR_DATA_SIZE: *(uint16_t *) value = c->size; return CD_SUCCESS;
    /* Only VARCHAR2 and CHAR have a length in characters: a RAW of 16 reports data size 16 and
       character size 0. */
    case CD_ATTR_CHAR_SIZE: *(uint16_t *) value = text ? c->size : 0; return CD_SUCCESS;
    case CD_ATTR_PRECISION: *(int16_t *) value = c->precision; return CD_SUCCESS;
    case CD_ATTR_SCALE: *(int8_t *) value = c->scale; return CD_SUCCESS;
    case CD_ATTR_IS_NULL: *(uint8_t *) value = c->nullable; return CD_SUCCESS;
    case CD_ATTR_CHARSET_FORM: *(uint8_t *) value = 1; return CD_SUCCESS; /* the database character set */
    default: return CD_ERROR;
    }
}

/* ---- defines and fetches ---- */

static cdDefine *defineAt(cdStmt *stmt, uint32_t position)
{
    if (position > stmt->defineCapacity) {
        /* The array holds pointers, so growing it does not move the defines whose handles callers
           already have. Defining position 3 first creates three slots, the first two empty. */
        stmt->defines = (cdDefine **) realloc(stmt->defines, position * sizeof(cdDefine *));
        for (size_t i = stmt->defineCapacity; i < position; ++i)
            stmt->defines[i] = NULL;
        stmt->defineCapacity = position;
    }
    if (!stmt->defines[position - 1]) {
        cdDefine *d = (cdDefine *) calloc(1, sizeof *d);
        d->h.magic = CD_MAGIC;
        d->h.type = CD_HTYPE_DEFINE;
        stmt->defines[position - 1] = d;
    }
    return stmt->defines[position - 1];
}

static int defineByPos(void *stmtHandle, void **defineHandle, void *error, uint32_t position, cdClientBuffer buffer,
                       uint16_t *returnCode, uint32_t mode)
{
    if (!cdIs(stmtHandle, CD_HTYPE_STMT))
        return CD_INVALID_HANDLE;
    cdStmt *stmt = (cdStmt *) stmtHandle;
    /* The column count comes from the rule, so a statement that was never executed has no position
       to define. */
    if (position == 0 || !stmt->rule || position > stmt->rule->columnCount)
        return cdFail(error, 1007, "variable not in select list");
    cdDefine *d = defineAt(stmt, position);
    d->position = position;
    d->buffer = buffer;
    d->returnCode = returnCode;
    d->dynamic = mode == CD_DYNAMIC_FETCH;
    /* Defining a position again discards its callback, so a dynamic define needs OCIDefineDynamic
       after each define and before the fetch. */
    d->callback = NULL;
    cdLog("define %u %s %lld%s", position, typeName(buffer.dty), (long long) (d->dynamic ? 0 : buffer.valueSize),
          d->dynamic ? " dynamic" : "");
    *defineHandle = d;
    return CD_SUCCESS;
}

CD_EXPORT int OCIDefineByPos(void *stmt, void **define, void *error, uint32_t position, void *value, int32_t valueSize,
                             uint16_t dty, void *indicator, uint16_t *length, uint16_t *returnCode, uint32_t mode)
{
    const cdClientBuffer buffer = {value, valueSize, dty, (int16_t *) indicator, NULL, length};
    return defineByPos(stmt, define, error, position, buffer, returnCode, mode);
}

CD_EXPORT int OCIDefineByPos2(void *stmt, void **define, void *error, uint32_t position, void *value, uint64_t valueSize,
                              uint16_t dty, void *indicator, uint32_t *length, uint16_t *returnCode, uint32_t mode)
{
    const cdClientBuffer buffer = {value, (int64_t) valueSize, dty, (int16_t *) indicator, length, NULL};
    return defineByPos(stmt, define, error, position, buffer, returnCode, mode);
}

CD_EXPORT int OCIDefineDynamic(void *define, void *error, void *context, void *callback)
{
    (void) error;
    if (!cdIs(define, CD_HTYPE_DEFINE))
        return CD_INVALID_HANDLE;
    ((cdDefine *) define)->callbackContext = context;
    ((cdDefine *) define)->callback = (cdDefineCallback) callback;
    return CD_SUCCESS;
}

static void setLength(const cdDefine *d, uint32_t row, uint32_t length)
{
    if (d->buffer.length32)
        d->buffer.length32[row] = length;
    if (d->buffer.length16)
        d->buffer.length16[row] = (uint16_t) length;
}

/* A long value handed over in the pieces the define's callback asks for. */
static int fetchDynamic(cdDefine *d, void *error, uint32_t row, const char *field)
{
    const size_t total = field ? strlen(field) : 0;
    size_t done = 0;
    uint8_t piece = CD_FIRST_PIECE;
    /* The body runs at least once, so the callback is also asked for a NULL or empty value and its
       indicator gets set. */
    do {
        void *buffer = NULL, *indicator = NULL;
        uint32_t *length = NULL;
        uint16_t *returnCode = NULL;
        if (!d->callback)
            return cdFail(error, 24343, "user defined callback error");
        cdCpuExcludeStart(); /* the driver's own work */
        const int answer = d->callback(d->callbackContext, d, row, &buffer, &length, &piece, &indicator, &returnCode);
        cdCpuExcludeEnd();
        if (answer != CD_CONTINUE)
            return cdFail(error, 24343, "user defined callback error");
        /* On return from the callback the length says how much room there is; it is then
           overwritten with the bytes placed. Ten bytes into pieces with room for 4 go out as 4, 4
           and 2. */
        const size_t room = length ? *length : 0;
        const size_t take = total - done < room ? total - done : room;
        if (take > 0)
            memcpy(buffer, field + done, take);
        if (length)
            *length = (uint32_t) take;
        if (indicator)
            *(int16_t *) indicator = field ? 0 : CD_IND_NULL;
        if (returnCode)
            *returnCode = 0;
        done += take;
        /* The callback receives piece by address and may change it, so it is set anew for each
           round. */
        piece = CD_NEXT_PIECE;
        /* With no room and text left over, the loop would never advance, so this counts as a
           callback error. */
        if (room == 0 && done < total)
            return cdFail(error, 24343, "user defined callback error");
    } while (done < total);
    return CD_SUCCESS;
}

static int hexValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

/* One value into a static define's buffer at `row`, converted as Oracle converts into the asked type. */
static int fetchStatic(cdDefine *d, void *error, uint32_t row, const char *field)
{
    /* Each row has a slot of valueSize bytes: with 22-byte numbers, row 3 starts at byte 66. */
    char *target = (char *) d->buffer.value + (size_t) row * (size_t) d->buffer.valueSize;
    if (d->returnCode)
        d->returnCode[row] = 0;
    if (!field) {
        if (d->buffer.indicator)
            d->buffer.indicator[row] = CD_IND_NULL;
        setLength(d, row, 0);
        /* Oracle's code for a fetched NULL. The call still succeeds, and the value buffer is left
           untouched. */
        if (d->returnCode)
            d->returnCode[row] = 1405;
        return CD_SUCCESS;
    }
    if (d->buffer.indicator)
        d->buffer.indicator[row] = 0;
    const size_t length = strlen(field);
    switch (d->buffer.dty) {
    case CD_SQLT_CHR:
    case CD_SQLT_AFC:
    case CD_SQLT_LNG: {
        /* No terminator is written, so the length is the only mark of the end. Ten bytes into a
           buffer of 4 give length 4, indicator 10 and return code 1406, while the fetch itself
           succeeds. */
        const size_t take = length < (size_t) d->buffer.valueSize ? length : (size_t) d->buffer.valueSize;
        memcpy(target, field, take);
        setLength(d, row, (uint32_t) take);
        if (take < length) { /* cut: the indicator holds the whole length */
            if (d->buffer.indicator)
                d->buffer.indicator[row] = length < 32767 ? (int16_t) length : (int16_t) -2;
            if (d->returnCode)
                d->returnCode[row] = 1406;
        }
        return CD_SUCCESS;
    }
    case CD_SQLT_VNU: {
        /* The size is tested first because the conversion writes straight into the caller's
           buffer. */
        if (d->buffer.valueSize < 22 || !cdNumberFromText(field, length, (unsigned char *) target))
            return cdFail(error, 1722, "invalid number");
        setLength(d, row, 22);
        return CD_SUCCESS;
    }
    case CD_SQLT_ODT: {
        if (d->buffer.valueSize < (int64_t) sizeof(cdOciDate) || !cdDateFromText(field, length, (cdOciDate *) target))
            return cdFail(error, 1861, "literal does not match format string");
        setLength(d, row, sizeof(cdOciDate));
        return CD_SUCCESS;
    }
    case CD_SQLT_INT: {
        char *end = NULL;
        const long long v = strtoll(field, &end, 10);
        /* Text left after the digits is refused, so "12.5" fails at the point instead of becoming
           12. */
        if (*end || d->buffer.valueSize != 8)
            return cdFail(error, 1722, "invalid number");
        memcpy(target, &v, 8);
        setLength(d, row, 8);
        return CD_SUCCESS;
    }
    case CD_SQLT_BDOUBLE: {
        const double v = cdPlainToDouble(field);
        memcpy(target, &v, sizeof v);
        setLength(d, row, sizeof v);
        return CD_SUCCESS;
    }
    case CD_SQLT_BIN: {
        /* Two digits make one byte: "0AFF" becomes 10 and 255. Unlike text, a value too long for
           the buffer is an error and is not cut. */
        if (length % 2 != 0 || length / 2 > (size_t) d->buffer.valueSize)
            return cdFail(error, 1465, "invalid hex number");
        for (size_t i = 0; i < length / 2; ++i) {
            const int hi = hexValue(field[2 * i]), lo = hexValue(field[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return cdFail(error, 1465, "invalid hex number");
            target[i] = (char) (hi * 16 + lo);
        }
        setLength(d, row, (uint32_t) (length / 2));
        return CD_SUCCESS;
    }
    default:
        cdLog("unsupported define type %u", d->buffer.dty);
        return cdFail(error, 932, "inconsistent datatypes (a type the test double does not convert)");
    }
}

static int stmtFetch(void *stmtHandle, void *error, uint32_t rows, uint16_t orientation, int32_t offset,
                            uint32_t mode)
{
    (void) orientation, (void) offset, (void) mode;
    if (!cdIs(stmtHandle, CD_HTYPE_STMT))
        return CD_INVALID_HANDLE;
    cdStmt *stmt = (cdStmt *) stmtHandle;
    cdSvc *svc = stmt->svc;
    /* Reset before any check, so a failed fetch reports 0 rows. */
    stmt->rowsFetched = 0;
    if (!stmt->described || !stmt->rule)
        return cdFail(error, 1002, "fetch out of sequence");
    if (svc->server && svc->server->dead)
        return cdFail(error, 3114, "not connected to ORACLE");
    cdRule *rule = stmt->rule;
    svc->inCall = 1;
    svc->breakRequested = 0;
    const int waited = cdWait(svc, error, cdTakeDelay(&rule->delayMs[CD_STEP_FETCH]));
    svc->inCall = 0;
    if (waited != CD_SUCCESS)
        return CD_ERROR;
    size_t limit = rule->rowCount;
    cdScriptedError *fetchError = &rule->errors[CD_STEP_FETCH];
    /* An error scripted to happen once stops counting after it has fired, and the rows behind it
       become reachable. */
    const int errorDue = fetchError->set && !(fetchError->once && fetchError->fired);
    if (errorDue && (size_t) fetchError->afterRows < limit)
        limit = (size_t) fetchError->afterRows;
    /* The rows before a due error are delivered first. With 5 rows, an error after 3 and fetches
       of 2, the calls give 2 rows, then 1 row, then the error. If the error's row count exceeds
       the rows there are, it comes after the last row. */
    if (errorDue && stmt->nextRow >= limit) {
        cdLog("fetch %u 0", rows);
        return cdScripted(error, fetchError, svc->server);
    }
    /* This cannot go below zero: nextRow never passes the row count, and with an error due the
       case at or past the limit has returned above. */
    size_t n = limit - stmt->nextRow;
    if (n > rows)
        n = rows;
    for (size_t r = 0; r < n; ++r) {
        char **fields = rule->rowFields + (stmt->nextRow + r) * rule->columnCount;
        /* Both bounds are needed: columns may lack a define, and defines may remain from an
           earlier execute whose rule had more columns. */
        for (size_t c = 0; c < rule->columnCount && c < stmt->defineCapacity; ++c) {
            cdDefine *d = stmt->defines[c];
            if (!d)
                continue;
            /* The row index starts at 0 in every fetch, so each batch overwrites the previous one
               in the caller's arrays. */
            const int status = d->dynamic ? fetchDynamic(d, error, (uint32_t) r, fields[c])
                                          : fetchStatic(d, error, (uint32_t) r, fields[c]);
            /* nextRow has not moved yet, so after a failed conversion another fetch starts again
               at this batch's first row. */
            if (status != CD_SUCCESS)
                return CD_ERROR;
        }
    }
    stmt->nextRow += n;
    stmt->rowsFetched = (uint32_t) n;
    cdLog("fetch %u %lu", rows, (unsigned long) n);
    /* Fewer rows than asked for means the end, even if some were delivered: 5 rows fetched by 10
       return no-data with 5 rows fetched, so callers must read that count. A pending error
       suppresses this, since the next fetch has to raise it. */
    if (n < rows && !errorDue)
        return CD_NO_DATA;
    return CD_SUCCESS;
}

CD_EXPORT int OCIStmtPrepare2(void *svcHandle, void **stmtHandle, void *error, const char *sql, uint32_t sqlLength,
                              const char *key, uint32_t keyLength, uint32_t language, uint32_t mode)
{
    /* The static function has several exits; calling it from here makes each of them pass through
       cdCpuLeave. */
    const long long cpu = cdCpuEnter();
    const int status = stmtPrepare(svcHandle, stmtHandle, error, sql, sqlLength, key, keyLength, language, mode);
    cdCpuLeave(cpu);
    return status;
}

CD_EXPORT int OCIStmtExecute(void *svcHandle, void *stmtHandle, void *error, uint32_t iterations, uint32_t rowOffset,
                             const void *snapIn, void *snapOut, uint32_t mode)
{
    const long long cpu = cdCpuEnter();
    const int status = stmtExecute(svcHandle, stmtHandle, error, iterations, rowOffset, snapIn, snapOut, mode);
    cdCpuLeave(cpu);
    return status;
}

CD_EXPORT int OCIStmtFetch2(void *stmtHandle, void *error, uint32_t rows, uint16_t orientation, int32_t offset,
                            uint32_t mode)
{
    /* The time a define's callback takes inside this span is excluded in fetchDynamic, so only the
       double's own work counts. */
    const long long cpu = cdCpuEnter();
    const int status = stmtFetch(stmtHandle, error, rows, orientation, offset, mode);
    cdCpuLeave(cpu);
    return status;
}
