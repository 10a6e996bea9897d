#pragma once

#include <QString>

struct dpiContext;

// The process's one ODPI context, created when a connection first needs it:
// creating it loads the Oracle client library. A failure is kept as the
// user's message and tried again at the next connection (the client may have
// been installed meanwhile).
namespace OracleClient {

struct Version
{
    int numbers[5] = {0, 0, 0, 0, 0}; // version, release, update, port release, port update
    int major() const { return numbers[0]; }
    bool atLeast(int major, int minor) const { return numbers[0] > major || (numbers[0] == major && numbers[1] >= minor); }
    QString text() const;
};

/// The context, or null with `problem` set to the user's message.
dpiContext *context(QString *problem);
/// The loaded client's version (0.0 when none is loaded).
Version version();
/// Gives back what ODPI holds of the client (the context and its global OCI
/// environment), before the module is unloaded: ODPI's own clean-up would
/// otherwise run inside the unload, under the loader's lock. Connections are
/// closed before. A later connection loads it again.
void release();

} // namespace OracleClient
