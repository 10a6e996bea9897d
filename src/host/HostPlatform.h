#pragma once

#include <QByteArray>
#include <QString>

#include "FloatingPointWords.h"

#include <cstdint>

// What the host's platform decides about the module's start-up and its
// windows. One implementation per platform: HostPlatform_win.cpp for the
// Windows ERP, HostPlatform_posix.cpp for Linux hosts.
namespace HostPlatform {

/// The arguments of the module's own Qt application: static storage, which
/// the application keeps (and rearranges) while it lives.
struct ApplicationArguments {
    int *argc;
    char **argv;
};

/// Before the module creates a Qt application of its own (the host runs no
/// Qt): the attributes and plugin folders such an application needs, and its
/// arguments. On Windows the platform plugin is checked first: Qt would end
/// the host's process without one it can load; throws a ModuleError naming
/// what is missing instead.
ApplicationArguments prepareOwnApplication();

/// A message as the host reads a PAnsiChar: the ANSI code page on Windows
/// (characters it lacks become '?'), UTF-8 elsewhere.
QByteArray hostText(const QString &message);

/// A PAnsiChar from the host, read as NeoGridLastError's text is written:
/// the ANSI code page on Windows (UTF-8 where Windows makes it the ANSI code
/// page); Windows-1252, the code page of the ERP's Brazilian workstations, elsewhere.
QString fromHostText(const char *text);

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
    /// `callerWords`: the floating-point words the caller had (the host's,
    /// at the outermost call), under which the host's own windows' messages
    /// are dispatched when a loop of the module's retrieves them.
    explicit ModuleCall(const NeoGridFloatingPointWords &callerWords);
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

/// Once the module's own Qt application exists: on Windows, the host's own
/// windows' messages that a loop of the module's retrieves (the ERP's timers,
/// its paints) are dispatched under the host's words, as its own loop would.
void ownApplicationStarted();

/// Shows an error where the module has no Qt application to show it in (it
/// could not start one): a box of Windows' own; nothing elsewhere. While it
/// is open the host's calls are refused as inside a loop of the module's.
void showErrorWithoutQt(const QString &message);

/// Whether a loop of the module's runs under the call now beginning (the
/// host called in from its timer while a console or a dialog of the module's
/// is open): such a call is refused, so that nothing that loop runs on is
/// freed or replaced under it.
bool insideModuleLoop();

/// The 32-bit value the host hands to the show export: on Windows the owner
/// of the module's windows when the host has no active window, if it is a
/// window of the calling thread (a VCL host's application window); ignored otherwise.
void noteHostWindow(std::int32_t window);

} // namespace HostPlatform
