#pragma once

#include <QLockFile>
#include <QString>

// One writer at a time of a company's files in a folder, across runs,
// processes and machines that share the folder (a network share among them):
// a lock file in the folder itself for the files' two-digit prefix
// ("neogrid-90.lock" for companies 900 to 909 and 90), taken before the
// first file is committed and given back after the last. Companies 900 and
// 901 write the same names: the second writer fails with nothing written.
// The lock is Qt's QLockFile: an exclusively created file holding the
// writer's process and machine, found stale (and taken over) only when that
// process is gone on this machine, never by its age.
class FolderPrefixLock
{
public:
    /// Takes the lock for `fileName`'s prefix in `folder` (nothing when the
    /// folder is not there); throws IoError saying who holds it, or that it
    /// cannot be made.
    FolderPrefixLock(const QString &folder, const QString &fileName);
    ~FolderPrefixLock() = default;

    FolderPrefixLock(const FolderPrefixLock &) = delete;
    FolderPrefixLock &operator=(const FolderPrefixLock &) = delete;

private:
    QLockFile m_lock;
};
