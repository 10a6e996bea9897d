/*
 * Covers the console API on Windows and termios on POSIX behind the same functions. Password entry
 * opens the terminal itself, so redirected standard streams do not affect it; it saves the current
 * mode, turns echo off, reads one line and puts the saved mode back. On POSIX, signal handlers
 * also restore the mode if the process is ended during the prompt.
 */
#include "Terminal.h"

#include <csignal>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace Terminal {

namespace {

QString withoutLineEnd(QString line)
{
    // Loops so that both characters of a CR LF go, in either order; spaces are kept, as they may
    // belong to the password.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

#ifdef _WIN32

void openMissingStandardStreams()
{
    // Without a standard handle the C runtime's stream has no descriptor.
    const struct {
        std::FILE *stream;
        const char *mode;
    } streams[] = {{stdin, "r"}, {stdout, "w"}, {stderr, "w"}};
    for (const auto &s : streams) {
        const int descriptor = _fileno(s.stream);
        // The descriptor is tested first, so _get_osfhandle is never asked about a negative one.
        if (descriptor < 0 || _get_osfhandle(descriptor) < 0)
            std::freopen("NUL", s.mode, s.stream);
    }
}

bool isTerminal(std::FILE *stream)
{
    return _isatty(_fileno(stream)) != 0;
}

QString promptPassword(const QString &prompt)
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
        WriteConsoleW(output, prompt.utf16(), DWORD(prompt.size()), &written, nullptr);
        // Only the echo bit is cleared; the other input modes stay as the user had them.
        SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
        wchar_t buffer[512] = {};
        DWORD read = 0;
        if (ReadConsoleW(input, buffer, 511, &read, nullptr))
            password = withoutLineEnd(QString::fromWCharArray(buffer, int(read)));
        SetConsoleMode(input, mode);
        // The Enter key was not echoed, so the cursor still stands after the prompt.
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

void openMissingStandardStreams()
{
    // Goes upwards because open returns the lowest free number: with 0 and 1 both closed, 0 is
    // filled first and the next open then gives 1.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, the lower ones being open.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

bool isTerminal(std::FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

namespace {

// The terminal's settings while the password is typed without echo, for a
// signal that ends the process meanwhile (Ctrl+C): echo comes back first.
int g_promptTerminal = -1;
termios g_promptSettings{};
const int kPromptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreEchoAndEnd(int signal)
{
    // The value -1 means no prompt is active and there are no saved settings to apply.
    if (g_promptTerminal >= 0)
        tcsetattr(g_promptTerminal, TCSANOW, &g_promptSettings);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

QString promptPassword(const QString &prompt)
{
    std::FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return QString();
    std::fputs(prompt.toLocal8Bit().constData(), tty);
    // Shows the prompt now, and C requires a flush between writing to and reading from the same
    // stream.
    std::fflush(tty);
    termios old{};
    tcgetattr(fileno(tty), &old);
    termios silent = old;
    silent.c_lflag &= ~tcflag_t(ECHO);
    // Settings are stored before the descriptor, and both before the handlers are installed, since
    // the handler relies on them.
    g_promptSettings = old;
    g_promptTerminal = fileno(tty);
    struct sigaction restore = {};
    restore.sa_handler = restoreEchoAndEnd;
    sigemptyset(&restore.sa_mask);
    struct sigaction previous[4] = {};
    for (int i = 0; i < 4; ++i)
        sigaction(kPromptSignals[i], &restore, &previous[i]);
    // TCSAFLUSH also discards what was typed before the prompt, so it cannot end up in the
    // password.
    tcsetattr(fileno(tty), TCSAFLUSH, &silent);
    char buffer[512] = {};
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    // Echo returns before the former handlers do; in the reverse order a signal arriving in
    // between could end the process with echo still off.
    tcsetattr(fileno(tty), TCSAFLUSH, &old);
    for (int i = 0; i < 4; ++i)
        sigaction(kPromptSignals[i], &previous[i], nullptr);
    g_promptTerminal = -1;
    std::fputs("\n", tty);
    std::fclose(tty);
    return read ? withoutLineEnd(QString::fromLocal8Bit(buffer)) : QString();
}

const char *clearLine()
{
    // Return to the first column, then the ANSI sequence that erases to the end of the line.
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
