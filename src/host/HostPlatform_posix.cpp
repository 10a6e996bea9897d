#include "HostPlatform.h"

#include "AnsiCodePage.h"
#include "ConsoleLauncher.h"

#include <QLibraryInfo>
#include <QtGlobal>

namespace HostPlatform {

ApplicationArguments prepareOwnApplication()
{
    // Without a display the screens go offscreen instead of failing to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc;
    static char name[] = "neogrid";
    static char *argv[] = {name, nullptr};
    argc = 1;
    return {&argc, argv};
}

QByteArray hostText(const QString &message)
{
    return message.toUtf8();
}

QString fromHostText(const char *text)
{
    return AnsiCodePage::decode(QByteArray(text ? text : ""));
}

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool modelessConsoleNeedsOwnLoop(bool moduleOwnsApplication)
{
    return moduleOwnsApplication;
}

// The host's loop is Qt's own here, or none: Qt's calls need no guard.
ModuleCall::ModuleCall(const NeoGridFloatingPointWords &) {}
ModuleCall::~ModuleCall() = default;

void guardHostLoopCalls() {}
void ownApplicationStarted() {}
void unguardHostLoopCalls() {}

// A Linux host's windows are Qt's own (or none): Qt places the module's
// windows, and a modal one blocks the host's. Only the consoles' loops are
// the module's to count (a modal window may be the host's own).
bool insideModuleLoop()
{
    return false;
}

void noteHostWindow(std::int32_t) {}

// No windows without Qt on Linux: the message stays for the host's call.
void showErrorWithoutQt(const QString &) {}

} // namespace HostPlatform

namespace {

// A console still open when the library is unloaded goes with it: its code
// does. (On Windows nothing of the kind may run under the loader lock: LibExit
// frees the consoles there.)
__attribute__((destructor)) void moduleUnloaded()
{
    ConsoleLauncher::freeConsoles();
}

} // namespace
