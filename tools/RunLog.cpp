/*
 * Encodes stamp, tab and text together and adds CR LF before the platform's append.
 */
#include "RunLog.h"

#include "AnsiCodePage.h"

#include <QDateTime>

void RunLog::line(const QString &text)
{
    QByteArray bytes = AnsiCodePage::encode(
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char('\t') + text);
    bytes += "\r\n";
    append(bytes);
}
