/*
 * Runs libpq's non-blocking connect as a loop: wait for the socket in short steps, compare the
 * stop counter, then let PQconnectPoll advance the handshake. The session is closed on every
 * return, so only the outcome leaves.
 */
#include "LibpqConnectWait.h"

#include "Sockets.h"
#include "StopRequest.h"

#include <QDeadlineTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

namespace LibpqConnectWait {

Outcome reach(const QByteArray &conninfo, int timeoutSeconds)
{
    // Taken before the connect starts, so that a stop asked for during PQconnectStart is noticed
    // after the first wait.
    const unsigned stopsBefore = StopRequest::generation();
    const std::unique_ptr<PGconn, decltype(&PQfinish)> session(PQconnectStart(conninfo.constData()), &PQfinish);
    if (!session || PQstatus(session.get()) == CONNECTION_BAD)
        return Outcome::Failed;
    // libpq leaves the connect timeout to whoever polls: as its own, the
    // limit holds for each address tried (at least 2 s), anew when the socket changes.
    const qint64 limit = timeoutSeconds > 0 ? std::max(2, timeoutSeconds) * qint64(1000) : -1;
    auto newDeadline = [limit] { return limit > 0 ? QDeadlineTimer(limit) : QDeadlineTimer(QDeadlineTimer::Forever); };
    QDeadlineTimer deadline = newDeadline();
    int socket = PQsocket(session.get());
    // libpq's rule: until PQconnectPoll has been called once, wait as if it had asked for writing.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    for (;;) {
        if (state == PGRES_POLLING_OK)
            return Outcome::Reached;
        if (state == PGRES_POLLING_FAILED)
            return Outcome::Failed;
        if (PQsocket(session.get()) != socket) {
            socket = PQsocket(session.get());
            deadline = newDeadline();
        }
        const qint64 left = deadline.isForever() ? 100 : std::max<qint64>(0, deadline.remainingTime());
        // With 30 ms left the step is 30, not 100, so the wait does not overrun the deadline;
        // without a limit it stays 100.
        const int step = int(std::min<qint64>(100, left));
        const bool ready = waitForSocket(socket, state == PGRES_POLLING_WRITING, step);
        if (StopRequest::generation() != stopsBefore)
            return Outcome::Stopped;
        if (ready)
            state = PQconnectPoll(session.get());
        else if (deadline.hasExpired())
            return Outcome::TimedOut;
    }
}

} // namespace LibpqConnectWait
