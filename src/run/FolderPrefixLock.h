#pragma once

#include <QLockFile>
#include <QString>

// One writer at a time of a company's files in a folder, across runs,
// processes and machines that share the folder (a network share among them):
// a lock file in the folder itself for the files' two-digit prefix
// ("neogrid-90.lock" for companies 900 to 909 and 90), taken before the
// first file is committed and given back when the run ends. Companies 900 and
// 901 write the same names: the second writer fails with nothing written.
// The lock is Qt's QLockFile: an exclusively created file holding the
// writer's process and machine, found stale (and taken over) only when that
// process is gone on this machine, never by its age.
class FolderPrefixLock
{
public:
    /// One text per lock file, however the folder is reached: a run holds
    /// each lock it took until it ends, and takes it once.
    static QString key(const QString &folder, const QString &fileName);

    /// Takes the lock for `fileName`'s prefix in `folder` (nothing when the
    /// folder is not there); throws IoError saying who holds it, that
    /// something else than a file stands at its name, or why it cannot be made.
    FolderPrefixLock(const QString &folder, const QString &fileName);
    ~FolderPrefixLock() = default;

    FolderPrefixLock(const FolderPrefixLock &) = delete;
    FolderPrefixLock &operator=(const FolderPrefixLock &) = delete;

    /// What the report should say of the lock taken: an unreadable lock
    /// file replaced; empty otherwise.
    QString takeOverNote() const { return m_takeOver; }

private:
    void takeOverUnreadable(const QString &path, const QString &shown);

    QLockFile m_lock;
    QString m_takeOver;
};
