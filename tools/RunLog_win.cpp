#include "RunLog.h"

#include "ModuleError.h"

#include <QDir>

#include <windows.h>

RunLog::RunLog(const QString &path)
{
    // Append access alone: every write goes to the end of the file as one
    // piece, whoever else appends to it.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw IoError(QStringLiteral("Não foi possível abrir o arquivo de registro \"%1\": %2").arg(path, qt_error_string(int(GetLastError()))));
    m_file = reinterpret_cast<std::intptr_t>(file);
}

RunLog::~RunLog()
{
    if (m_file != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_file));
}

void RunLog::append(const QByteArray &bytes)
{
    // A log that can no longer be written must not fail the run it records.
    DWORD written = 0;
    WriteFile(reinterpret_cast<HANDLE>(m_file), bytes.constData(), DWORD(bytes.size()), &written, nullptr);
}
