#pragma once

#include <QString>

// Windows' Application event log, where monitoring tools look for a
// scheduled run that failed: one error entry per failed run, from the
// source "NeoGrid Reridedi", whose text is the message table built into
// neogrid-export.exe. Other systems have none: nothing is written.
namespace EventLog {

/// The source's name in the log.
inline const char *sourceName() { return "NeoGrid Reridedi"; }

/// Registers the source with this program's message table when it is not
/// registered yet (administrators only); returns what stopped it, or an
/// empty text.
QString registerSource();

/// Writes `text` as one error entry of the source; returns a warning for
/// the report when the entry could not be written or the source is not
/// registered, or an empty text.
QString reportFailedRun(const QString &text);

} // namespace EventLog
