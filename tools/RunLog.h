#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The run's report kept in a file for whoever reads a scheduled run later
// (--log): a line per company and one at the end with the exit code, each
// stamped with the date and time, in Windows-1252 with CR LF like the
// module's other files. Each line goes out in one append, so that two runs
// sharing the file never tear each other's lines. It holds what the report
// holds, never a password.
class RunLog
{
public:
    /// Opens `path` for appending (created when missing); throws
    /// ModuleError with the system's reason when it cannot.
    explicit RunLog(const QString &path);
    ~RunLog();
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;

    /// Appends `text` as one line, stamped with the date and time.
    void line(const QString &text);

private:
    std::intptr_t m_file = -1; // the platform's handle (RunLog_posix.cpp, RunLog_win.cpp)
    void append(const QByteArray &bytes);
};
