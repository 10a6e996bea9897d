/*
 * The double's script: what the "server" answers. Read from the file named by
 * NEOGRID_OCI_DOUBLE_SCRIPT at the first call and again at each server attach
 * when its text changed (the format is in README.md beside this file).
 */
#include "ClientDouble.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Turns the script's text into rules and finds the rule that answers a SQL statement. readScript
   loads the file under a lock, and only a text that differs from the last one is parsed into a new
   current script. parse works line by line: a statement or like line opens a rule, and the column,
   row, when and affected lines after it belong to that rule. cdScriptFind brings the SQL into the
   same blank-collapsed form as the rules and returns the first that fits. Scripts are never freed,
   since callers keep pointers into them. */
static cdScript *g_current;
/* Every script read, newest first: earlier ones stay for the statements that still hold their rules. */
typedef struct cdScriptLink { cdScript *script; struct cdScriptLink *next; } cdScriptLink;
static cdScriptLink *g_scripts;
/* The text g_current was parsed from, owned here and kept only to tell whether the file changed. */
static char *g_currentText;
/* The versions a new script starts with, for client and server alike. cdClientVersion replaces
   them with the first script's client version, so later scripts without such lines inherit that
   one. */
static int g_client[5] = {19, 3, 0, 0, 0};
static int g_clientRead;

/* The position of a name is its step number, used to index the delay and error arrays, so the
   order must follow the CD_STEP constants. */
static const char *const kStepNames[CD_STEP_COUNT] = {"prepare", "bind", "execute", "fetch", "commit",
                                                       "rollback", "ping", "attach", "logon"};

/* The source needs no terminator; the copy gets one and belongs to the caller. */
static char *copyText(const char *text, size_t length)
{
    char *copy = (char *) malloc(length + 1);
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

/* Blanks (spaces, tabs, line breaks) collapsed to one space, none at the ends. */
static char *collapsed(const char *text, size_t length)
{
    char *out = (char *) malloc(length + 1);
    size_t o = 0;
    int blank = 0;
    for (size_t i = 0; i < length; ++i) {
        if (isspace((unsigned char) text[i])) {
            /* A blank is only remembered here and written when another character follows. Leading
               blanks are dropped because o is still 0, trailing ones because nothing follows.
               Quotes get no special treatment, so blanks inside a literal collapse too. */
            blank = o > 0;
            continue;
        }
        if (blank)
            out[o++] = ' ';
        blank = 0;
        out[o++] = text[i];
    }
    out[o] = '\0';
    return out;
}

static int parseVersion(const char *text, int version[5])
{
    int v[5] = {0, 0, 0, 0, 0};
    /* Missing parts stay 0, so "19.3" gives 19.3.0.0.0. Parsing into a local array leaves the
       caller's version untouched when not even one number is found. */
    const int n = sscanf(text, "%d.%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3], &v[4]);
    if (n < 1)
        return 0;
    memcpy(version, v, sizeof v);
    return 1;
}

static int stepOf(const char *name)
{
    for (int i = 0; i < CD_STEP_COUNT; ++i)
        if (strcmp(name, kStepNames[i]) == 0)
            return i;
    return -1;
}

static char *readFile(const char *path, size_t *size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return NULL;
    size_t capacity = 1 << 16, used = 0;
    char *text = (char *) malloc(capacity);
    size_t got;
    while ((got = fread(text + used, 1, capacity - used - 1, file)) > 0) {
        used += got;
        /* One byte is always reserved for the terminator. Without growing here, the next fread
           could be asked for zero bytes, and its 0 would look like the end of the file. */
        if (capacity - used < 2) {
            capacity *= 2;
            text = (char *) realloc(text, capacity);
        }
    }
    fclose(file);
    text[used] = '\0';
    *size = used;
    return text;
}

/* COPY's text form: \N alone is NULL; \t \n \r \\ are escapes. */
static char *unescapedField(const char *text, size_t length)
{
    /* Only a field made of exactly these two characters is NULL; inside longer text the same pair
       yields a plain N. */
    if (length == 2 && text[0] == '\\' && text[1] == 'N')
        return NULL;
    char *out = (char *) malloc(length + 1);
    size_t o = 0;
    for (size_t i = 0; i < length; ++i) {
        /* A backslash that ends the field has nothing to escape and is kept as it is. Before an
           unlisted character the backslash is dropped. */
        if (text[i] == '\\' && i + 1 < length) {
            const char e = text[++i];
            out[o++] = e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            out[o++] = text[i];
        }
    }
    out[o] = '\0';
    return out;
}

static void addRow(cdRule *rule, const char *line, size_t length)
{
    /* rowFields is one flat array, columnCount pointers to a row, and grows by rows: 16, 32, 64.
       The column count is the stride, so all of a rule's column lines must come before its first
       row line. */
    if (rule->rowCount == rule->rowCapacity) {
        rule->rowCapacity = rule->rowCapacity ? rule->rowCapacity * 2 : 16;
        rule->rowFields = (char **) realloc(rule->rowFields, rule->rowCapacity * rule->columnCount * sizeof(char *));
    }
    char **fields = rule->rowFields + rule->rowCount * rule->columnCount;
    size_t start = 0;
    for (size_t c = 0; c < rule->columnCount; ++c) {
        size_t end = start;
        while (end < length && line[end] != '\t')
            ++end;
        /* After the last field start is length + 1, so columns the line does not reach become
           NULL. A trailing tab differs: for "a" and a tab, start equals length and the second
           column is an empty string. Fields beyond the last column are ignored. */
        fields[c] = start <= length ? unescapedField(line + start, end - start) : NULL;
        start = end + 1;
    }
    ++rule->rowCount;
}

static int parseColumn(cdRule *rule, char *args)
{
    char name[256], type[64];
    /* These two values mark a missing first and second number; the branches below test for them. */
    int a = -1, b = -9999;
    char flag[16] = "";
    const int n = sscanf(args, "%255s %63s %d %d %15s", name, type, &a, &b, flag);
    if (n < 2)
        return 0;
    /* With one number and a word, as in "id number 10 notnull", the first scan stops at the word
       while looking for a second number. This scan reads the line again without one. */
    if (n == 3 && sscanf(args, "%*s %*s %d %15s", &a, flag) == 2)
        b = -9999;
    /* A type without numbers, as in "d date notnull", stops the scan before the flag is read, so
       the word is looked for in the text. */
    if (strstr(args, "notnull"))
        strcpy(flag, "notnull");
    cdColumn column;
    memset(&column, 0, sizeof column);
    column.name = copyText(name, strlen(name));
    column.nullable = strcmp(flag, "notnull") != 0;
    if (strcmp(type, "number") == 0) {
        column.sqlt = CD_SQLT_NUM;
        column.size = 22;
        column.precision = (int16_t) (a > 0 ? a : 0);
        /* "number 10 2" gives precision 10 and scale 2, "number 10" gives 10 and 0. A bare
           "number" gives 0 and -127, which is how Oracle describes a NUMBER declared without
           precision. */
        column.scale = (int8_t) (a > 0 ? (b != -9999 ? b : 0) : -127);
    } else if (strcmp(type, "varchar2") == 0 || strcmp(type, "char") == 0 || strcmp(type, "raw") == 0) {
        column.sqlt = type[0] == 'v' ? CD_SQLT_CHR : type[0] == 'c' ? CD_SQLT_AFC : CD_SQLT_BIN;
        column.size = (uint16_t) (a > 0 ? a : 1);
    } else if (strcmp(type, "date") == 0) {
        column.sqlt = CD_SQLT_DAT;
        column.size = 7;
    } else if (strcmp(type, "clob") == 0) {
        column.sqlt = CD_SQLT_CLOB;
        column.size = 4000;
    } else if (strcmp(type, "long") == 0) {
        column.sqlt = CD_SQLT_LNG;
        column.size = 0;
    } else if (strcmp(type, "binary_double") == 0) {
        column.sqlt = CD_SQLT_IBDOUBLE;
        column.size = 8;
    } else if (strcmp(type, "rowid") == 0) {
        column.sqlt = CD_SQLT_RDD;
        column.size = 10;
    } else {
        return 0;
    }
    rule->columns = (cdColumn *) realloc(rule->columns, (rule->columnCount + 1) * sizeof(cdColumn));
    rule->columns[rule->columnCount++] = column;
    return 1;
}

/* "error STEP [once] [after N] CODE MESSAGE" and "delay STEP MS". */
static int parseStepLine(const char *keyword, char *args, int *delays, cdScriptedError *errors)
{
    char stepName[32];
    int used = 0;
    if (sscanf(args, "%31s %n", stepName, &used) < 1)
        return 0;
    const int step = stepOf(stepName);
    if (step < 0)
        return 0;
    char *rest = args + used;
    if (strcmp(keyword, "delay") == 0) { /* a delay "once" is kept negative until it is taken */
        const int once = strncmp(rest, "once ", 5) == 0;
        delays[step] = once ? -atoi(rest + 5) : atoi(rest);
        return 1;
    }
    cdScriptedError *e = &errors[step];
    /* A later error line for the same step replaces the earlier one. */
    memset(e, 0, sizeof *e);
    e->afterRows = 0;
    /* The two options may come in either order: "once after 3 1013 text" sets once, afterRows 3,
       code 1013 and the message "text". */
    for (;;) {
        if (strncmp(rest, "once ", 5) == 0) {
            e->once = 1;
            rest += 5;
        } else if (strncmp(rest, "after ", 6) == 0) {
            e->afterRows = strtol(rest + 6, &rest, 10);
            while (*rest == ' ')
                ++rest;
        } else {
            break;
        }
    }
    char *end = NULL;
    e->code = (int) strtol(rest, &end, 10);
    /* Without a numeric code the line is refused while set is still 0, so the error stays unarmed. */
    if (end == rest)
        return 0;
    while (*end == ' ')
        ++end;
    e->message = copyText(end, strlen(end));
    e->set = 1;
    return 1;
}

/* Stops at the first bad line, writes its number to problem and returns what was read up to there,
   so the caller gets a script either way. problem must come in empty, because it is written only
   on failure. */
static cdScript *parse(const char *text, size_t size, char *problem, size_t problemSize)
{
    cdScript *script = (cdScript *) calloc(1, sizeof *script);
    memcpy(script->client, g_client, sizeof g_client);
    memcpy(script->server, g_client, sizeof g_client);
    script->serverCharset = CD_CHARSET_UTF8;
    cdRule *rule = NULL;
    size_t lineNumber = 0;
    for (size_t start = 0; start < size;) {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r')
            --length;
        /* A terminated copy of the line keeps sscanf and strlen from running on into the next one. */
        char *line = copyText(text + start, length);
        start = end + 1;
        ++lineNumber;
        if (length == 0 || line[0] == '#') {
            free(line);
            continue;
        }
        char keyword[32] = "";
        int used = 0;
        sscanf(line, "%31s %n", keyword, &used);
        char *args = line + used;
        int ok = 1;
        /* The data starts at a fixed offset, after "row" and one separator. args would not do,
           since the scan skips blanks and would swallow leading tabs, which stand for empty first
           fields. */
        if (strcmp(keyword, "row") == 0 && rule) {
            addRow(rule, line + 4 <= line + length ? line + 4 : line + length, length >= 4 ? length - 4 : 0);
        } else if (strcmp(keyword, "statement") == 0 || strcmp(keyword, "like") == 0) {
            /* Growing may move every rule, so rule is pointed at the new entry each time. No
               statement holds a rule yet, because the script is published only after parsing. */
            script->rules = (cdRule *) realloc(script->rules, (script->ruleCount + 1) * sizeof(cdRule));
            rule = &script->rules[script->ruleCount++];
            memset(rule, 0, sizeof *rule);
            rule->text = collapsed(args, strlen(args));
            rule->isPattern = keyword[0] == 'l';
            rule->affected = 0;
        } else if (strcmp(keyword, "client") == 0) {
            ok = parseVersion(args, script->client);
        } else if (strcmp(keyword, "server") == 0) {
            ok = parseVersion(args, script->server);
        } else if (strcmp(keyword, "charset") == 0) {
            script->serverCharset = (uint16_t) atoi(args);
        } else if (strcmp(keyword, "column") == 0 && rule) {
            ok = parseColumn(rule, args);
        } else if (strcmp(keyword, "affected") == 0 && rule) {
            rule->affected = atol(args);
        } else if (strcmp(keyword, "when") == 0 && rule) {
            char name[128];
            int at = 0;
            ok = sscanf(args, "%127s %n", name, &at) == 1;
            if (ok) {
                rule->conditions = (cdBindCondition *) realloc(rule->conditions,
                                                               (rule->conditionCount + 1) * sizeof(cdBindCondition));
                /* Names are kept in upper case and without the colon, the form in which binds
                   store theirs. */
                for (char *c = name; *c; ++c)
                    *c = (char) toupper((unsigned char) *c);
                rule->conditions[rule->conditionCount].name = copyText(name[0] == ':' ? name + 1 : name,
                                                                       strlen(name[0] == ':' ? name + 1 : name));
                /* The value is the whole rest of the line, trailing blanks included, and is later
                   compared exactly. */
                rule->conditions[rule->conditionCount++].value = copyText(args + at, strlen(args + at));
            }
        } else if (strcmp(keyword, "error") == 0 || strcmp(keyword, "delay") == 0) {
            /* Before the first rule these lines set the script's own steps, such as attach or
               logon; after it they belong to the latest rule. Lines meant for the connection must
               therefore come first. */
            ok = rule ? parseStepLine(keyword, args, rule->delayMs, rule->errors)
                      : parseStepLine(keyword, args, script->delayMs, script->errors);
        } else {
            ok = 0;
        }
        free(line);
        if (!ok) {
            snprintf(problem, problemSize, "line %lu", (unsigned long) lineNumber);
            return script;
        }
    }
    return script;
}

static cdLock *g_scriptLock;

static void readScript(void)
{
    if (!g_scriptLock)
        g_scriptLock = cdLockNew(); /* the first call is ODPI's version check, under its global lock */
    cdLockTake(g_scriptLock);
    const char *path = getenv("NEOGRID_OCI_DOUBLE_SCRIPT");
    size_t size = 0;
    char *text = path && *path ? readFile(path, &size) : NULL;
    /* No path, an empty path and an unreadable file all count as an empty script, so g_current is
       set after any read. */
    if (!text)
        text = copyText("", 0);
    if (g_current && g_currentText && strcmp(text, g_currentText) == 0) {
        free(text);
        cdLockGive(g_scriptLock);
        return; /* the same script: what fired once stays fired */
    }
    char problem[64] = "";
    cdScript *script = parse(text, size, problem, sizeof problem);
    if (problem[0])
        cdLog("script-error %s %s", path ? path : "", problem);
    cdScriptLink *link = (cdScriptLink *) malloc(sizeof *link);
    link->script = script;
    link->next = g_scripts;
    g_scripts = link;
    g_current = script;
    free(g_currentText);
    g_currentText = text;
    cdLockGive(g_scriptLock);
}

cdScript *cdScriptCurrent(void)
{
    if (!g_current)
        readScript();
    return g_current;
}

void cdScriptReload(void)
{
    readScript();
}

const int *cdClientVersion(void)
{
    if (!g_clientRead) {
        /* The client version is taken once. A script reloaded later does not change what this
           function returns. */
        g_clientRead = 1;
        readScript();
        memcpy(g_client, g_current->client, sizeof g_client);
    }
    return g_client;
}

static int likeMatch(const char *pattern, const char *text)
{
    /* star is the last % seen and resume the place in the text where its match is being tried. On
       a mismatch the % takes one more character and matching restarts behind it: "%b" against
       "abb" first ends at the middle b, then moves on and matches the last. Only % is special. */
    const char *star = NULL, *resume = NULL;
    while (*text) {
        if (*pattern == '%') {
            star = pattern++;
            resume = text;
        } else if (*pattern == *text) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return 0;
        }
    }
    while (*pattern == '%')
        ++pattern;
    return *pattern == '\0';
}

cdRule *cdScriptFind(cdScript *script, const char *sql, size_t length,
                     int (*boundValue)(void *ctx, const char *name, char *out, size_t outSize), void *ctx)
{
    char *text = collapsed(sql, length);
    cdRule *found = NULL;
    /* The first match wins, so a narrow rule or one with conditions must stand before a broader
       one. */
    for (size_t r = 0; r < script->ruleCount && !found; ++r) {
        cdRule *rule = &script->rules[r];
        if (rule->isPattern ? !likeMatch(rule->text, text) : strcmp(rule->text, text) != 0)
            continue;
        /* Without values (prepare, a parse-only or describe-only execute) the conditions do not apply. */
        int holds = 1;
        for (size_t c = 0; c < rule->conditionCount && holds && boundValue; ++c) {
            char value[512];
            /* A name that is not bound fails the condition, just as a different value does. */
            holds = boundValue(ctx, rule->conditions[c].name, value, sizeof value)
                && strcmp(value, rule->conditions[c].value) == 0;
        }
        if (holds)
            found = rule;
    }
    free(text);
    return found;
}
