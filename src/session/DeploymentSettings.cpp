#include "DeploymentSettings.h"

#include "DriverKind.h"

namespace {

// A setting in seconds: its default when absent, else a whole number in
// range; the first one that is not says so in `problem`.
int secondsSetting(const char *name, int byDefault, int most, QString &problem)
{
    const QString text = qEnvironmentVariable(name).trimmed();
    if (text.isEmpty())
        return byDefault;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (ok && seconds >= 1 && seconds <= most)
        return seconds;
    if (problem.isEmpty())
        problem = QStringLiteral("%1 deve ser um número de segundos de 1 a %2, não '%3'.").arg(QLatin1String(name)).arg(most).arg(text);
    return byDefault;
}

} // namespace

DeploymentSettings DeploymentSettings::fromEnvironment()
{
    DeploymentSettings settings;
    const QString driver = qEnvironmentVariable("NEOGRID_DRIVER");
    settings.driver = driver.isEmpty() ? DriverKind::standard().name() : driver;
    settings.connectTimeout = secondsSetting("NEOGRID_CONNECT_TIMEOUT", 15, 3600, settings.problem);
    // A lock another session holds (the ERP saving a company, a maintenance
    // job): tens of seconds, then a clear error instead of a frozen screen.
    settings.waitLimits.lockSeconds = secondsSetting("NEOGRID_LOCK_TIMEOUT", 30, 3600, settings.problem);
    // One statement: the heaviest of the benchmark's 1,000,000-item month
    // (the sales) takes about 8 s here; ten minutes leave room for a company
    // ten times larger on a busy server, and end a runaway statement.
    settings.waitLimits.statementSeconds = secondsSetting("NEOGRID_STATEMENT_TIMEOUT", 600, 86400, settings.problem);
    // A server or network that stopped answering: noticed within a minute.
    settings.waitLimits.deadPeerSeconds = secondsSetting("NEOGRID_DEAD_PEER_TIMEOUT", 60, 3600, settings.problem);
    settings.manualRun = qEnvironmentVariable("NEOGRID_MANUAL_RUN") == QLatin1String("1");
    settings.streamsThroughClient = qEnvironmentVariable("NEOGRID_PG_READER") != QLatin1String("qt");
    return settings;
}
