/*
 * Replaces libpq's notice receiver on a session: each notice is reworded and logged at a level
 * chosen from its severity.
 */
#include "LibpqNotices.h"

#include "DriverWording.h"

#include <libpq-fe.h>

Q_LOGGING_CATEGORY(lcServerNotices, "neogrid.server")

namespace {

QString field(const PGresult *notice, int code)
{
    const char *value = PQresultErrorField(notice, code);
    // A field the notice lacks becomes a null string; a missing severity therefore logs as a
    // warning.
    return value ? QString::fromUtf8(value) : QString();
}

void receive(void *, const PGresult *notice)
{
    // This form of the severity is never translated, so the comparison below holds whatever the
    // server's message language.
    const QString severity = field(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    const QString text = DriverWording::serverNotice(severity, field(notice, PG_DIAG_SQLSTATE),
                                                     field(notice, PG_DIAG_MESSAGE_PRIMARY));
    // NOTICE, INFO, LOG and DEBUG tell; the rest warn.
    static const QStringList telling{QStringLiteral("NOTICE"), QStringLiteral("INFO"), QStringLiteral("LOG"), QStringLiteral("DEBUG")};
    if (telling.contains(severity))
        qCInfo(lcServerNotices).noquote() << text;
    else
        qCWarning(lcServerNotices).noquote() << text;
}

} // namespace

void routeServerNotices(pg_conn *session)
{
    PQsetNoticeReceiver(session, &receive, nullptr);
}
