#pragma once

class DbConnection;

// What the host's database lets the session's user do with rows.
struct UserPermissions
{
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
};

/// Reads the session user's permission flags (a flag is set when the
/// database answers 1); throws DbError when they cannot be read.
UserPermissions readUserPermissions(DbConnection &connection);
