#include "FolderPrefixLock.h"

#include "ExportFile.h"
#include "ModuleError.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "neogrid-90.lock" in the folder, for the prefix of "90_ACC_CADPROD_….txt".
QString lockPath(const QString &folder, const QString &fileName)
{
    const QString prefix = fileName.section(QLatin1Char('_'), 0, 0);
    return QDir::cleanPath(ExportFile::localPath(ExportFile::joinPath(folder, QStringLiteral("neogrid-%1.lock").arg(prefix))));
}

} // namespace

FolderPrefixLock::FolderPrefixLock(const QString &folder, const QString &fileName)
    : m_lock(lockPath(folder, fileName))
{
    // A lock held by a run on another machine stays until that run gives it
    // back (or someone removes the file): never taken over because it is old.
    m_lock.setStaleLockTime(0);
    const QFileInfo path(lockPath(folder, fileName));
    // A folder that is not there holds no file to protect: the first file's
    // creation fails then, with the system's reason.
    if (!QFileInfo(path.path()).isDir())
        return;
    if (m_lock.tryLock(0))
        return;
    const QString shown = QDir::toNativeSeparators(path.filePath());
    if (m_lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        m_lock.getLockInfo(&pid, &host, &application);
        throw IoError(QStringLiteral("Outra execução está gravando arquivos com o mesmo prefixo nesta pasta (processo %1 em %2,"
                                     " bloqueio \"%3\"); nenhum arquivo foi gravado por esta. Se nenhuma execução estiver em"
                                     " andamento, remova o arquivo de bloqueio.")
                          .arg(pid)
                          .arg(host.isEmpty() ? QStringLiteral("?") : host, shown));
    }
    throw IoError(QStringLiteral("Não foi possível criar o arquivo de bloqueio \"%1\" na pasta da empresa.").arg(shown));
}
