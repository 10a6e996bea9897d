#include "FolderPrefixLock.h"

#include "ExportFile.h"
#include "ModuleError.h"

#include <QDir>
#include <QFileInfo>

QString FolderPrefixLock::lockPath(const QString &folder, const QString &fileName)
{
    const QString prefix = fileName.section(QLatin1Char('_'), 0, 0);
    const QString local = QString(ExportFile::joinPath(folder, QStringLiteral("neogrid-%1.lock").arg(prefix)))
                              .replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(local);
}

FolderPrefixLock::FolderPrefixLock(const QString &folder, const QString &fileName)
    : m_lock(lockPath(folder, fileName))
{
    // A lock held by a run on another machine stays until that run gives it
    // back (or someone removes the file): never taken over because it is old.
    m_lock.setStaleLockTime(0);
    // A folder that is not there holds no file to protect: the first file's
    // creation fails then, with the system's reason.
    if (!QFileInfo(QFileInfo(lockPath(folder, fileName)).path()).isDir())
        return;
    if (m_lock.tryLock(0))
        return;
    const QString path = QDir::toNativeSeparators(lockPath(folder, fileName));
    if (m_lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        m_lock.getLockInfo(&pid, &host, &application);
        throw IoError(QStringLiteral("Outra execução está gravando arquivos com o mesmo prefixo nesta pasta (processo %1 em %2,"
                                     " bloqueio \"%3\"); nenhum arquivo foi gravado por esta. Se nenhuma execução estiver em"
                                     " andamento, remova o arquivo de bloqueio.")
                          .arg(pid)
                          .arg(host.isEmpty() ? QStringLiteral("?") : host, path));
    }
    throw IoError(QStringLiteral("Não foi possível criar o arquivo de bloqueio \"%1\" na pasta da empresa.").arg(path));
}
