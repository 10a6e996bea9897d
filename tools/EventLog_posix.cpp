#include "EventLog.h"

// No event log here: the report and --log keep what a run said.
namespace EventLog {

QString registerSource()
{
    return QString();
}

QString reportFailedRun(const QString &)
{
    return QString();
}

} // namespace EventLog
