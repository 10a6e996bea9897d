#include "FolderPrefixLock.h"

#include "ExportFile.h"
#include "ModuleError.h"
#include "SystemUser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// How long a lock file whose content cannot be read (what a power cut can
// leave) must have stood unchanged before it is taken over.
constexpr qint64 kUnreadableSettledSeconds = 30;

// "neogrid-90.lock" in the folder, for the prefix of "90_ACC_CADPROD_….txt";
// the folder as the system resolves it, as the files' is.
QString lockPath(const QString &folder, const QString &fileName)
{
    const QString prefix = fileName.section(QLatin1Char('_'), 0, 0);
    const QString local = ExportFile::localPath(folder);
    const QString real = QFileInfo(local).canonicalFilePath();
    return QDir(real.isEmpty() ? local : real).filePath(QStringLiteral("neogrid-%1.lock").arg(prefix));
}

// Something else than a regular file at the lock's name (a named pipe,
// whose opening would wait for ever; a link; a folder): refused, never opened.
void requireRegularOrAbsent(const QString &path, const QString &shown)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    const bool regular = !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
#else
    struct stat status;
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    const bool regular = S_ISREG(status.st_mode);
#endif
    if (!regular)
        throw IoError(QStringLiteral("Há na pasta, com o nome do arquivo de bloqueio \"%1\", algo que não é um arquivo comum (um"
                                     " link, uma pasta ou um pipe); nenhum arquivo foi gravado. Remova-o.")
                          .arg(shown));
}

// No process of this machine holds the lock file: Qt's lock holds it with
// flock() on POSIX, and keeps it from being deleted on Windows.
bool heldByNoProcessHere(const QString &path)
{
#ifdef _WIN32
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
#else
    const int file = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool free = flock(file, LOCK_EX | LOCK_NB) == 0;
    close(file);
    return free;
#endif
}

} // namespace

QString FolderPrefixLock::key(const QString &folder, const QString &fileName)
{
    return ExportFile::identity(lockPath(folder, fileName));
}

FolderPrefixLock::FolderPrefixLock(const QString &folder, const QString &fileName)
    : m_lock(lockPath(folder, fileName))
{
    // A lock held by a run on another machine stays until that run gives it
    // back (or someone removes the file): never taken over because it is old.
    m_lock.setStaleLockTime(0);
    const QString path = lockPath(folder, fileName);
    // A folder that is not there holds no file to protect: the first file's
    // creation fails then, with the system's reason.
    if (!QFileInfo(QFileInfo(path).path()).isDir())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    requireRegularOrAbsent(path, shown);
    if (m_lock.tryLock(0))
        return;
    if (m_lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (!m_lock.getLockInfo(&pid, &host, &application)) {
            takeOverUnreadable(path, shown);
            return;
        }
        throw IoError(QStringLiteral("Outra execução está gravando arquivos com o mesmo prefixo nesta pasta (processo %1 em %2,"
                                     " bloqueio \"%3\"); nenhum arquivo foi gravado por esta. Se nenhuma execução estiver em"
                                     " andamento, remova o arquivo de bloqueio.")
                          .arg(pid)
                          .arg(host.isEmpty() ? QStringLiteral("?") : host, shown));
    }
    // The system's reason (no permission, a read-only or full disk): the
    // same creation, made here to learn it.
    QFile probe(path);
    QString reason;
    if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        probe.remove();
    else
        reason = probe.errorString();
    const QString shownFolder = QDir::toNativeSeparators(QFileInfo(path).path());
    // A folder this user may not write (its permissions, a read-only disk)
    // is named as such: the lock file is the first thing the run writes.
    if (!QFileInfo(QFileInfo(path).path()).isWritable()) {
        throw IoError(QStringLiteral("A pasta \"%1\" não permite gravação para o usuário %2 (%3); nenhum arquivo foi gravado.")
                          .arg(shownFolder, SystemUser::name(), reason.isEmpty() ? QStringLiteral("somente leitura") : reason));
    }
    throw IoError(QStringLiteral("Não foi possível gravar na pasta \"%1\" o arquivo de bloqueio \"%2\"%3; nenhum arquivo foi gravado.")
                      .arg(shownFolder, QFileInfo(path).fileName(), reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}

// A lock file without a writer's process and machine (empty, or garbage: a
// power cut while it was written). Taken over when no process here holds it
// and it has stood unchanged for a while; otherwise the company fails.
void FolderPrefixLock::takeOverUnreadable(const QString &path, const QString &shown)
{
    const QDateTime changed = QFileInfo(path).lastModified();
    const qint64 age = changed.isValid() ? changed.secsTo(QDateTime::currentDateTime()) : 0;
    if (age >= kUnreadableSettledSeconds && heldByNoProcessHere(path) && QFile::remove(path) && m_lock.tryLock(0)) {
        m_takeOver = QStringLiteral("o arquivo de bloqueio \"%1\" estava vazio ou ilegível, sem processo que o usasse neste"
                                    " computador, e foi substituído.")
                         .arg(shown);
        return;
    }
    throw IoError(QStringLiteral("O arquivo de bloqueio \"%1\" está vazio ou ilegível; nenhum arquivo foi gravado. Ele é"
                                 " substituído quando nenhum processo deste computador o usa e ele não muda há %2 segundos;"
                                 " se nenhuma execução estiver em andamento em outro computador, remova-o.")
                      .arg(shown)
                      .arg(kUnreadableSettledSeconds));
}
