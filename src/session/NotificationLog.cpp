#include "NotificationLog.h"

#include "AnsiCodePage.h"
#include "ModuleError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace NotificationLog {

QString hostLogFolder()
{
    // The program file of the process: the host's executable, whatever library runs this.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(program).absolutePath() + QLatin1String("/LogPDV/");
}

QString fileName(const QString &nome, const QDate &day)
{
    const QString date = day.toString(QStringLiteral("yyMMdd"));
    return (nome.isEmpty() ? QStringLiteral("Notificacoes_") : nome) + date + QLatin1String(".txt");
}

void append(const QString &folder, const QString &msg, const QString &nome, const QDateTime &now,
            const FormatSettings &settings)
{
    if (!QDir().mkpath(folder))
        return; // no log folder: silently nothing

    QString lines;
    if (msg.contains(QLatin1String("INICIO"))) {
        lines = msg + QLatin1String("\r\n");
    } else if (msg.contains(QLatin1String("FIM"))) {
        lines = msg + QLatin1String("\r\n\r\n");
    } else {
        lines = now.toString(settings.shortDateFormat() + QLatin1Char(' ') + settings.longTimeFormat())
            + QLatin1String(" - ") + msg + QLatin1String("\r\n");
    }

    QFile file(QDir(folder).filePath(fileName(nome, now.date())));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw IoError(QStringLiteral("Não foi possível abrir %1: %2").arg(QFileInfo(file).absoluteFilePath(), file.errorString()));
    const QByteArray bytes = AnsiCodePage::encode(lines);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw IoError(QStringLiteral("Não foi possível gravar %1: %2").arg(QFileInfo(file).absoluteFilePath(), file.errorString()));
    file.close();
}

} // namespace NotificationLog
