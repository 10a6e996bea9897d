#pragma once

#include "ModuleError.h"

class QSqlError;

// An error of the data layer or of the database, with the database's or the
// driver's message unchanged, so that callers can show it as it is.
class DbError : public ModuleError
{
public:
    using ModuleError::ModuleError;

    /// The database's message of a failed driver call, prefixed by what the driver was doing.
    static DbError fromSql(const QSqlError &error);
};
