/*
 * Turns a folder into its device and inode through stat(), which follows links: device 2049, inode
 * 12 gives 2049:12.
 */
#include "FolderIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace FolderIdentity {

QString of(const QString &folder)
{
    struct stat status;
    if (stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return QString();
    return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
}

} // namespace FolderIdentity
