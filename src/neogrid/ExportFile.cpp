#include "ExportFile.h"

#include "AnsiCodePage.h"
#include "ModuleError.h"

#include <QFileInfo>

QString ExportFile::joinPath(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    return folder + QLatin1Char('\\') + fileName;
}

namespace {

// The host stores Windows folders; on this system a backslash separates folders too.
QString localPath(const QString &path)
{
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local;
}

} // namespace

ExportFile::ExportFile(const QString &path)
    : m_path(QFileInfo(localPath(path)).absoluteFilePath())
    , m_file(m_path)
{
    m_file.setDirectWriteFallback(false);
    if (!m_file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot create file"));
}

void ExportFile::writeLine(const QString &line)
{
    const QByteArray bytes = AnsiCodePage::encode(line) + "\r\n";
    if (m_file.write(bytes) != bytes.size())
        fail(QStringLiteral("Cannot write file"));
}

void ExportFile::commit()
{
    if (!m_file.commit())
        fail(QStringLiteral("Cannot write file"));
}

void ExportFile::fail(const QString &what)
{
    const QString reason = m_file.errorString();
    m_file.cancelWriting();
    throw IoError(QStringLiteral("%1 \"%2\". %3").arg(what, m_path, reason));
}
