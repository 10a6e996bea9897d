#include "Terminal.h"

#include <csignal>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace Terminal {

namespace {

QString withoutLineEnd(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

#ifdef _WIN32

bool isTerminal(std::FILE *stream)
{
    return _isatty(_fileno(stream)) != 0;
}

QString promptPassword()
{
    // The console itself, whatever stdin and stderr are redirected to.
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    QString password;
    DWORD mode = 0;
    if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode)) {
        DWORD written = 0;
        WriteConsoleW(output, L"Senha: ", 7, &written, nullptr);
        SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
        wchar_t buffer[512] = {};
        DWORD read = 0;
        if (ReadConsoleW(input, buffer, 511, &read, nullptr))
            password = withoutLineEnd(QString::fromWCharArray(buffer, int(read)));
        SetConsoleMode(input, mode);
        WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
    }
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    return password;
}

const char *clearLine()
{
    // Every console since Windows 10 understands the escape, but only once a
    // program enables it: blanks over the old text work everywhere.
    return "\r                                                                               \r";
}

void reportFileSizeLimitAsWriteError() {}

void reportClosedOutputAsWriteError() {}

#else

bool isTerminal(std::FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

QString promptPassword()
{
    std::FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return QString();
    std::fputs("Senha: ", tty);
    std::fflush(tty);
    termios old{};
    tcgetattr(fileno(tty), &old);
    termios silent = old;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(fileno(tty), TCSAFLUSH, &silent);
    char buffer[512] = {};
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    tcsetattr(fileno(tty), TCSAFLUSH, &old);
    std::fputs("\n", tty);
    std::fclose(tty);
    return read ? withoutLineEnd(QString::fromLocal8Bit(buffer)) : QString();
}

const char *clearLine()
{
    return "\r\033[K";
}

void reportFileSizeLimitAsWriteError()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void reportClosedOutputAsWriteError()
{
    std::signal(SIGPIPE, SIG_IGN);
}

#endif

} // namespace Terminal
