#pragma once

#include "DbConnection.h"

#include <QString>

// An installation's settings, from the environment of the process that runs
// the module (the ERP's, or the scheduled task's): read once, when the module
// or the tool starts, and handed to what uses them. The role's password is
// not one of them: it is read when a session needs it (TGlobal_Library).
struct DeploymentSettings
{
    /// NEOGRID_DRIVER; the module's own Oracle driver when unset.
    QString driver;
    /// NEOGRID_CONNECT_TIMEOUT: the longest wait for the server while connecting, in seconds.
    int connectTimeout = 15;
    /// NEOGRID_LOCK_TIMEOUT, NEOGRID_STATEMENT_TIMEOUT and NEOGRID_DEAD_PEER_TIMEOUT:
    /// how long every session waits for a lock, a statement and a silent server.
    DbConnection::WaitLimits waitLimits;
    /// NEOGRID_MANUAL_RUN=1 shows "Nova Exportação" on the settings screen.
    bool manualRun = false;
    /// NEOGRID_PG_READER=qt reads long results through QSqlQuery instead of
    /// straight from the client library, to compare the two readers.
    bool streamsThroughClient = true;
    /// A setting above that is no number of seconds in its range, as the
    /// user reads it; empty when none is. Its default stands in meanwhile,
    /// and every connection refuses to open with this message.
    QString problem;

    /// The settings of this process's environment.
    static DeploymentSettings fromEnvironment();
};
