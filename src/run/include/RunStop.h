#pragma once

#include <QString>

#include <exception>

// A run stops between its steps once the process is asked to stop
// (StopRequest: SIGTERM or Ctrl+C to the command-line tool). The sessions'
// watches cancel the statements being waited on; the company being written
// fails with the message below, its files not yet committed are discarded,
// its history row records the stop, and no later company starts.
namespace RunStop {

/// True once the process was asked to stop.
bool requested();
/// "Execução interrompida: ...", naming the signal.
QString message();
/// What a run says of a stop that came after its last commit (its history
/// rows are written as they ended).
QString arrivedAfterTheEnd();
/// Throws ModuleError(message()) once a stop was requested.
void throwIfRequested();
/// What a company's failure says: the stop once one was requested (a
/// statement it cancelled fails in the server's words), else the error's own.
QString failureText(const std::exception &error);

} // namespace RunStop
