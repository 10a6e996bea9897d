#pragma once

#include <QDateTime>

#include <functional>

class DbConnection;
struct DeploymentSettings;

// The work of the show export Ex_F_IntegracaoNeoGridReridedi: a new console
// on the shared connection, modal after the clock check or modeless.
namespace ConsoleLauncher {

/// The workstation's clock. Tests derive it from the server's time that the
/// check has just read; by default it is the current local time.
using LocalClock = std::function<QDateTime(const QDateTime &serverTime)>;
void setLocalClock(LocalClock clock);

/// Creates a console for the installation's `settings` and shows it. Modal: when the server's clock and the
/// local clock are more than 3 hours apart, a warning instead of the console;
/// returns once the console is closed, and frees it. Modeless: returns at once
/// when `hostRunsEventLoop`; otherwise no one else would give the console its
/// events, so it runs them itself until the console is closed. The server's
/// clock is read before anything is shown in both modes: an unusable
/// connection throws and shows nothing. Throws when the Qt application has
/// no widgets.
void show(DbConnection &connection, const DeploymentSettings &settings, bool modal, bool hostRunsEventLoop);

/// Frees every console still open (the module is being unloaded: their code goes with it).
void freeConsoles();

/// True while show() runs a console's loop (a modal console, or a modeless
/// one on a host without a loop): the host may call in from its own timers
/// then, and nothing the loop runs on may be freed or replaced under it.
bool runsALoop();

} // namespace ConsoleLauncher
