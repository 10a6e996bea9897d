#pragma once

#include <QByteArray>
#include <QString>

namespace ConsoleLauncher {
class ConsoleHost;
}

// What the host's platform decides about the module's start-up and its
// windows. One implementation per platform: HostPlatform_win.cpp for the
// Windows ERP, HostPlatform_posix.cpp for Linux hosts.
namespace HostPlatform {

/// Before the module creates a Qt application of its own (the host runs no
/// Qt): the attributes and plugin folders such an application needs.
void prepareOwnApplication();

/// A message as the host reads a PAnsiChar: the ANSI code page on Windows
/// (characters it lacks become '?'), UTF-8 elsewhere.
QByteArray hostText(const QString &message);

/// Where Qt's own translations lie for the module's application: Qt's
/// folder on Linux, the module's "translations" folder in the Windows package.
QString qtTranslationsFolder();

/// Whether a modeless console needs the module to run its events itself.
/// On Windows the host's own message loop delivers them (Qt's windows and
/// its dispatcher's window are ordinary windows of the host's thread); a
/// Linux host without Qt has nothing that would.
bool modelessConsoleNeedsOwnLoop(bool moduleOwnsApplication);

/// Marks the module's own code running on the host's thread (an export, a
/// window procedure of the module's): messages retrieved meanwhile are the
/// module's loops' own business, not the host's loop's.
class ModuleCall
{
public:
    ModuleCall();
    ~ModuleCall();
    ModuleCall(const ModuleCall &) = delete;
    ModuleCall &operator=(const ModuleCall &) = delete;
};

/// Guards the calls the host's message loop makes into the module's windows
/// (floating-point words masked, the host's given back), and hands the keys
/// typed on the module's windows to them before the host's loop can route
/// them to its own forms (a VCL loop gives a form Tab, arrows, Enter, Esc and
/// its mnemonics first). From start-up, on the thread that starts the module,
/// until unguardHostLoopCalls().
void guardHostLoopCalls();
void unguardHostLoopCalls();

/// Places the consoles among the host's own windows: on Windows a console
/// belongs to the host's active window (a modal one disables it until it
/// closes, as a modal form of the host's would); nullptr where there is
/// nothing to do.
ConsoleLauncher::ConsoleHost *consoleHost();

} // namespace HostPlatform
