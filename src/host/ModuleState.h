#pragma once

#include <exception>
#include <functional>

// Start-up and exit of the module inside the host's process.
namespace ModuleState {

/// Library-mode initialisation, the session object, the module's formats.
/// Runs in the first export the host calls (never while the library is being
/// loaded: nothing that creates a window, a thread or a Qt application may
/// run under Windows' loader lock), and again after exit().
void startUp();

/// Frees what start-up created, in the reverse order; the last call before
/// unloading. Nothing to do when the module has not started.
void exit();

/// True between start-up and exit.
bool isLoaded();

/// True when the module created the Qt application itself (the host runs
/// no Qt event loop of its own).
bool ownsApplication();

enum class StartUp { IfNeeded, No };

/// Runs an export's body: clears the last error, starts the module up when
/// asked and needed, and turns any error into the recorded message, so that
/// nothing crosses the C boundary.
void guard(const std::function<void()> &body, StartUp startUpFirst = StartUp::IfNeeded);

/// Records a failure caught outside guard() (an export's own frame): its
/// message, or a fixed one for anything that is not a std::exception.
void recordFailure(const std::exception *failure) noexcept;
/// Records a failure's message again (after a box during which other calls had their own answers).
void recordMessage(const char *message) noexcept;

/// The last recorded error (UTF-8), or nullptr.
const char *lastError() noexcept;
/// The same message for the host: in its ANSI code page on Windows (see HostPlatform::hostText).
const char *lastErrorForHost() noexcept;
/// The same message in UTF-16.
const char16_t *lastErrorWide() noexcept;

} // namespace ModuleState
