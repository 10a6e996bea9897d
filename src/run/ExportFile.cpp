#include "ExportFile.h"

#include "AnsiCodePage.h"
#include "FolderIdentity.h"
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
    // The folder as the file system knows it (links, "..", bind mounts,
    // mapped drives and on Windows case and short names resolved by the
    // system itself), then the file's name: two values that name one file are one.
    const QFileInfo file(localPath(path));
#ifdef _WIN32
    const QString name = file.fileName().toLower();
#else
    const QString name = file.fileName();
#endif
    const QString folder = FolderIdentity::of(file.path());
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + name;
    // A folder that is not there: its spelling, cleaned.
#ifdef _WIN32
    return QDir::cleanPath(file.filePath()).toLower();
#else
    return QDir::cleanPath(file.filePath());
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

namespace {

// The file's path with its folder as the system resolves it: a ".." after a
// link goes up from where the link leads, not from the link's own folder.
QString resolvedPath(const QString &path)
{
    const QFileInfo given(path);
    const QString folder = QFileInfo(given.path()).canonicalFilePath();
    return folder.isEmpty() ? given.absoluteFilePath() : QDir(folder).filePath(given.fileName());
}

} // namespace

ExportFile::ExportFile(const QString &path)
    : m_path(resolvedPath(localPath(path)))
    , m_file(m_path)
{
    m_file.setDirectWriteFallback(false);
    // The replacement would follow a link at the file's name and write
    // wherever it points, outside the company's folder: refused, the link
    // left as it is for whoever made it.
    if (QFileInfo(m_path).isSymLink())
        throw linkAtTheName(QStringLiteral("Não foi possível criar o arquivo"));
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

IoError ExportFile::linkAtTheName(const QString &what) const
{
    return IoError(QStringLiteral("%1 \"%2\". Há um link simbólico com esse nome na pasta, e o arquivo não é gravado através"
                                  " dele: remova o link.").arg(what, m_path));
}

void ExportFile::commit()
{
    flush();
    // A link put at the name while the file was written (the check at its
    // start saw none) is left as it is, as one found at the start would be.
    if (QFileInfo(m_path).isSymLink()) {
        m_file.cancelWriting();
        throw linkAtTheName(QStringLiteral("Não foi possível gravar o arquivo"));
    }
    if (!m_file.commit())
        fail(QStringLiteral("Não foi possível gravar o arquivo"));
}

void ExportFile::fail(const QString &what)
{
    const QString reason = m_file.errorString();
    m_file.cancelWriting();
    throw IoError(QStringLiteral("%1 \"%2\". %3").arg(what, m_path, reason));
}
