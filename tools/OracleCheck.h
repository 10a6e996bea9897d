#pragma once

#include <QDate>

class DbConnection;
class QTextStream;

// neogrid-export --check: on a session already set up (role, national
// language, company), as far as a check can go on the user's Oracle
// without writing anything. It reports the client's and the server's
// versions, the database's character set and the session's national-language
// settings; has Oracle parse every statement the module sends and describe
// the run's queries, checking each column against what the files need; then
// runs the run's steps for one company and one day: its queries with their
// rows fetched, the run lock taken and given back, the history row inserted
// and rolled back. One line per step; no file is written and no row is left.
namespace OracleCheck {

/// 0 when every step passed, 1 otherwise. `company` 0: the first company a
/// run over every company selects.
int run(DbConnection &connection, QTextStream &out, int company, const QDate &day);

} // namespace OracleCheck
