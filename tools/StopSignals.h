#pragma once

// The command-line run's stop signals: SIGINT and SIGTERM (on Windows the
// console's Ctrl+C, Ctrl+Break, closing, log-off and shut-down) ask the run
// to stop (StopRequest) instead of ending the process at once, so that the
// statements are cancelled, what was not committed is discarded and the
// history rows are written; a connection being made gives up within a
// tenth of a second. A second signal, of either kind, ends the process at once. One
// implementation per platform in StopSignals.cpp.
namespace StopSignals {

void install();
/// The exit status of a run a signal stopped, as shells have it: 128 plus
/// the signal (130 for Ctrl+C, 143 for SIGTERM); 0 when none stopped it.
int exitStatus();
/// Tells a Windows console that is closing that the run has ended (it gives
/// a process a few seconds before it ends it).
void runEnded();

} // namespace StopSignals
