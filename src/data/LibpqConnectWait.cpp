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
    const unsigned stopsBefore = StopRequest::generation();
    const std::unique_ptr<PGconn, decltype(&PQfinish)> session(PQconnectStart(conninfo.constData()), &PQfinish);
    if (!session || PQstatus(session.get()) == CONNECTION_BAD)
        return Outcome::Failed;
    // libpq leaves the connect timeout to whoever polls: the same limit, for the whole attempt.
    const QDeadlineTimer deadline = timeoutSeconds > 0 ? QDeadlineTimer(qint64(timeoutSeconds) * 1000)
                                                       : QDeadlineTimer(QDeadlineTimer::Forever);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    for (;;) {
        if (state == PGRES_POLLING_OK)
            return Outcome::Reached;
        if (state == PGRES_POLLING_FAILED)
            return Outcome::Failed;
        const qint64 left = deadline.isForever() ? 100 : std::max<qint64>(0, deadline.remainingTime());
        const int step = int(std::min<qint64>(100, left));
        // The socket may change from one address to the next: asked for again at each step.
        const bool ready = waitForSocket(PQsocket(session.get()), state == PGRES_POLLING_WRITING, step);
        if (StopRequest::generation() != stopsBefore)
            return Outcome::Stopped;
        if (ready)
            state = PQconnectPoll(session.get());
        else if (deadline.hasExpired())
            return Outcome::TimedOut;
    }
}

} // namespace LibpqConnectWait
