#pragma once

#include <QString>

// What a folder is to the file system, however its path is spelled: two
// paths that reach one directory (a bind mount and its source, a mapped
// drive and its UNC path, another letter case, a short 8.3 name, trailing
// dots or blanks Windows strips) give the same identity. Device and inode on
// POSIX; the volume's serial number and the file index on Windows.
namespace FolderIdentity {

/// The folder's identity, or an empty string when it cannot be opened.
QString of(const QString &folder);

} // namespace FolderIdentity
