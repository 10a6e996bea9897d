#pragma once

#include <QDate>
#include <QString>

#include <functional>

class DbConnection;

// The generation run's steps for one company and one day, read-only, as the
// installer's check runs them on the user's server: the companies a run
// selects, the company's run lock taken and given back, each file's queries
// run and their lines made without writing anything, and the history row
// inserted inside a transaction that is rolled back.
namespace RunCheck {

struct Step
{
    enum class Kind { Companies, RunLock, File, History, RunLockRelease };
    Kind kind;
    QString title;
    QString problem; ///< empty when the step passed
    QString detail;  ///< what it found, when it passed
};

/// Reports each step as it ends. `company` 0: the first company a run over
/// every company selects; none selected ends the check after that step.
void run(DbConnection &connection, int company, const QDate &day, const std::function<void(const Step &)> &report);

} // namespace RunCheck
