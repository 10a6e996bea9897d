#pragma once

#include <QString>

#include <cstdio>

// The command-line tools' terminal: whether a stream is one, the no-echo
// password prompt, clearing the progress line. One implementation per
// platform in Terminal.cpp.
namespace Terminal {

/// Standard descriptors the process was started without (closed by a
/// daemon's scheduler; no handles in a scheduled task) are opened on the
/// null device, before anything else can take their numbers: the report
/// would otherwise be written into a database socket or a lock file.
void openMissingStandardStreams();

/// True when `stream` is an interactive terminal (console).
bool isTerminal(std::FILE *stream);

/// Asks for a password on the terminal with `prompt`, without echoing it;
/// empty when there is no terminal.
QString promptPassword(const QString &prompt = QStringLiteral("Senha: "));

/// Starts the line over: what stands on it is erased.
const char *clearLine();

/// A file-size limit makes a write fail like any other write error, instead
/// of ending the process without a word (POSIX's SIGXFSZ; Windows has none).
void reportFileSizeLimitAsWriteError();

/// A reader of the report that goes away (`neogrid-export ... | head -1`)
/// makes the report's writes fail instead of ending the run (POSIX's
/// SIGPIPE; Windows has none): the companies after it still run.
void reportClosedOutputAsWriteError();

} // namespace Terminal
