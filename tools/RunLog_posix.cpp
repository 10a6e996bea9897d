#include "RunLog.h"

#include "ModuleError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

RunLog::RunLog(const QString &path)
{
    const int file = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        throw IoError(QStringLiteral("Não foi possível abrir o arquivo de registro \"%1\": %2").arg(path, qt_error_string(errno)));
    m_file = file;
}

RunLog::~RunLog()
{
    if (m_file >= 0)
        close(int(m_file));
}

// One write of the whole line: O_APPEND puts it at the end as one piece.
void RunLog::append(const QByteArray &bytes)
{
    // A log that can no longer be written must not fail the run it records.
    const ssize_t written = write(int(m_file), bytes.constData(), size_t(bytes.size()));
    Q_UNUSED(written);
}
