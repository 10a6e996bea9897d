#include "HostPlatform.h"

#include "ConsoleLauncher.h"

#include <QLibraryInfo>
#include <QtGlobal>

namespace HostPlatform {

void prepareOwnApplication()
{
    // Without a display the screens go offscreen instead of failing to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

QByteArray hostText(const QString &message)
{
    return message.toUtf8();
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
ModuleCall::ModuleCall() = default;
ModuleCall::~ModuleCall() = default;

void guardHostLoopCalls() {}
void unguardHostLoopCalls() {}

// A Linux host's windows are Qt's own (or none): Qt places the console.
ConsoleLauncher::ConsoleHost *consoleHost()
{
    return nullptr;
}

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
