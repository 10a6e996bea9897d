#include "SqlDialect.h"

#include "OracleDialect.h"
#include "PostgresDialect.h"

const SqlDialect &SqlDialect::oracle()
{
    static const OracleDialect dialect;
    return dialect;
}

const SqlDialect &SqlDialect::postgres()
{
    static const PostgresDialect dialect;
    return dialect;
}

