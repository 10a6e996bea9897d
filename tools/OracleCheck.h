#pragma once

class DbConnection;
class QTextStream;

// neogrid-export --check: on a session already set up (role, national
// language, company), asks Oracle to parse every statement the module
// sends, without running it, and to describe the run's queries, checking
// each column against what the files need. One line per statement; writes
// nothing to the database.
namespace OracleCheck {

/// 0 when every statement passed, 1 otherwise.
int run(DbConnection &connection, QTextStream &out);

} // namespace OracleCheck
