#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The files one run has written, each with the company that wrote it. File
// names take the first two digits of the company code, so two companies
// (900 and 901) that share a folder name the same files: the later one of
// the run fails instead of overwriting the earlier one's.
class RunFiles
{
public:
    /// Throws IoError naming the company and the file when a path of `paths`
    /// was written in this run by another company than `company`.
    void requireUnwritten(const QStringList &paths, int company) const;
    void add(const QStringList &paths, int company);

private:
    QHash<QString, int> m_writers;
};
