#include "StopSignals.h"

#include "StopRequest.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace StopSignals {

namespace {

std::atomic<bool> g_runEnded{false};

#ifdef _WIN32

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (StopRequest::requested())
        return FALSE; // the second one: the system's own handler ends the process
    StopRequest::request(event == CTRL_C_EVENT ? SIGINT : SIGTERM);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: give the run the time the system allows.
        for (int waited = 0; waited < 4500 && !g_runEnded.load(); waited += 50)
            Sleep(50);
    }
    return TRUE;
}

#else

extern "C" void onSignal(int signal)
{
    if (StopRequest::requested()) {
        // A second stop, of either kind, ends the process at once, as the signal's default does.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    StopRequest::request(signal);
}

#endif

} // namespace

void install()
{
    StopRequest::listen();
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr); // the terminal closed: a stop, as the console's closing is on Windows
#endif
}

int exitStatus()
{
    return StopRequest::requested() ? 128 + StopRequest::signal() : 0;
}

void runEnded()
{
    g_runEnded.store(true);
}

} // namespace StopSignals
