#include "OracleConnectString.h"

#include <QRegularExpression>

namespace OracleConnectString {

QString withConnectTimeout(const QString &target, int seconds, int clientMajor, int clientMinor)
{
    const QString trimmed = target.trimmed();
    if (seconds <= 0 || trimmed.isEmpty() || trimmed.contains(QLatin1String("connect_timeout"), Qt::CaseInsensitive))
        return target;
    if (trimmed.startsWith(QLatin1Char('('))) {
        if (clientMajor < 12)
            return target;
        static const QRegularExpression description(QStringLiteral("^\\(\\s*DESCRIPTION\\s*="), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = description.match(trimmed);
        if (!m.hasMatch())
            return target; // a DESCRIPTION_LIST or something else: left to the client's settings
        return trimmed.left(m.capturedEnd()) + QStringLiteral("(CONNECT_TIMEOUT=%1)").arg(seconds) + trimmed.mid(m.capturedEnd());
    }
    // Easy Connect names a host: "host[:port]/service", "//host...", "host:port".
    const bool easyConnect = trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char(':'));
    if (!easyConnect || clientMajor < 19)
        return target;
    Q_UNUSED(clientMinor);
    return trimmed + (trimmed.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
        + QStringLiteral("connect_timeout=%1").arg(seconds);
}

} // namespace OracleConnectString
