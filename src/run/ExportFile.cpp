#include "ExportFile.h"

#include "AnsiCodePage.h"
#include "ModuleError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

bool ExportFile::isAbsoluteFolder(const QString &folder)
{
#ifdef _WIN32
    static const QRegularExpression absolute(QStringLiteral("^([A-Za-z]:[\\\\/]|[\\\\/]{2}[^\\\\/]+[\\\\/][^\\\\/])"));
    return absolute.match(folder).hasMatch();
#else
    return folder.startsWith(QLatin1Char('/'));
#endif
}

QString ExportFile::localPath(const QString &path)
{
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString ExportFile::identity(const QString &path)
{
    // The real folder, links and ".." resolved: two folder values that name
    // the same place are one.
    QString clean = QDir::cleanPath(localPath(path));
    const QFileInfo file(clean);
    const QString realFolder = QFileInfo(file.path()).canonicalFilePath();
    if (!realFolder.isEmpty())
        clean = realFolder + QLatin1Char('/') + file.fileName();
#ifdef _WIN32
    return clean.toLower();
#else
    return clean;
#endif
}

QString ExportFile::joinPath(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    return folder + QLatin1Char('\\') + fileName;
}

namespace {

constexpr qsizetype kChunk = 256 * 1024;

} // namespace

ExportFile::ExportFile(const QString &path)
    : m_path(QFileInfo(localPath(path)).absoluteFilePath())
    , m_file(m_path)
{
    m_file.setDirectWriteFallback(false);
    // The replacement would follow a link at the file's name and write
    // wherever it points, outside the company's folder: refused, the link
    // left as it is for whoever made it.
    if (QFileInfo(m_path).isSymLink())
        throw IoError(QStringLiteral("Não foi possível criar o arquivo \"%1\". Há um link simbólico com esse nome na pasta, e o arquivo"
                                     " não é gravado através dele: remova o link.").arg(m_path));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("Não foi possível criar o arquivo"));
    m_pending.reserve(kChunk + 4096);
}

void ExportFile::writeLine(const QString &line)
{
    AnsiCodePage::appendEncoded(line, m_pending);
    m_pending += "\r\n";
    if (m_pending.size() >= kChunk)
        flush();
}

void ExportFile::flush()
{
    // A short write (a size limit reached on the way) is followed by one
    // more, which then fails with the system's reason.
    const char *data = m_pending.constData();
    qint64 left = m_pending.size();
    while (left > 0) {
        const qint64 written = m_file.write(data, left);
        if (written <= 0)
            fail(QStringLiteral("Não foi possível gravar o arquivo"));
        data += written;
        left -= written;
    }
    m_pending.resize(0); // the capacity stays for the next lines
}

void ExportFile::finish()
{
    flush();
    m_pending = QByteArray();
}

void ExportFile::commit()
{
    flush();
    if (!m_file.commit())
        fail(QStringLiteral("Não foi possível gravar o arquivo"));
}

void ExportFile::fail(const QString &what)
{
    const QString reason = m_file.errorString();
    m_file.cancelWriting();
    throw IoError(QStringLiteral("%1 \"%2\". %3").arg(what, m_path, reason));
}
