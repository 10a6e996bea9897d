#pragma once

#include <QByteArray>

// libpq's PQconnectdb, which Qt's QPSQL calls, cannot be interrupted: a
// server that accepts the connection and never answers holds it until the
// connect timeout (14 s by default, up to an hour). Where the process can be
// asked to stop, the server is first reached by a non-blocking connect that
// looks at the stop request ten times a second; the driver then connects to a
// server known to answer.
namespace LibpqConnectWait {

enum class Outcome {
    Reached,  ///< the server accepted the session (closed again at once)
    Failed,   ///< libpq gave up: the driver's own connect says why
    TimedOut, ///< no session within `timeoutSeconds`
    Stopped,  ///< the process was asked to stop while waiting
};

/// Connects with `conninfo` (libpq's key=value form) and closes again.
/// `timeoutSeconds` 0: no limit but the stop request.
Outcome reach(const QByteArray &conninfo, int timeoutSeconds);

} // namespace LibpqConnectWait
