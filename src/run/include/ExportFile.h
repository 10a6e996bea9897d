#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class IoError;
class QThread;

// One export file, written line by line: Windows-1252 ("?" for what it cannot
// hold), no byte-order mark, CR LF after every line. The lines go to a
// temporary file in the target folder, which replaces the target only when
// commit() is called; a file that is not committed leaves the earlier file
// of that name as it was and no temporary file behind.
class ExportFile
{
public:
    /// The path of `fileName` in `folder`: a backslash between them unless
    /// the folder is empty or already ends with a slash or a backslash.
    static QString joinPath(const QString &folder, const QString &fileName);
    /// True when `folder` names one folder whatever the current directory:
    /// on Windows a drive letter ("C:\\") or a network share ("\\\\server\\share"),
    /// elsewhere a path from the root.
    static bool isAbsoluteFolder(const QString &folder);
    /// `path` as this system spells it: the host stores Windows folders, and
    /// a backslash separates folders here too.
    static QString localPath(const QString &path);
    /// One text per file whatever the path that reaches it: its folder's
    /// identity to the file system (FolderIdentity) and its name (on Windows
    /// in lower case).
    static QString identity(const QString &path);

    /// Starts the temporary file for `path`; throws IoError naming the full
    /// path and the system's reason when it cannot be created.
    explicit ExportFile(const QString &path);

    void writeLine(const QString &line);
    /// Hands every line written to the system and lets the line buffer go:
    /// a complete file that waits for its commit holds no memory.
    void finish();
    /// Replaces the target with what was written; throws IoError on failure.
    void commit();

    QString path() const { return m_path; }
    /// Hands the file to `thread`, which commits it or lets it go (call from the thread that has it).
    void moveToThread(QThread *thread) { m_file.moveToThread(thread); }

private:
    /// Hands the collected lines to the system.
    void flush();
    [[noreturn]] void fail(const QString &what);
    IoError linkAtTheName(const QString &what) const;

    QString m_path;
    QSaveFile m_file;
    // Lines are collected here and written in large pieces to an unbuffered
    // device, so that a failing write reports the system's own reason
    // ("No space left on device", "File too large").
    QByteArray m_pending;
};
