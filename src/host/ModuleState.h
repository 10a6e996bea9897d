#pragma once

#include <functional>

// Start-up and exit of the module inside the host's process.
namespace ModuleState {

/// Library-mode initialisation, the session object, the module's formats.
/// Runs once, when the library is loaded.
void startUp();

/// Frees what start-up created, in the reverse order; the last call before unloading.
void exit();

/// True between start-up and exit.
bool isLoaded();

/// True when the module created the Qt application itself (the host runs
/// no Qt event loop of its own).
bool ownsApplication();

/// Runs an export's body: clears the last error, and turns any error into
/// the recorded message, so that nothing crosses the C boundary.
void guard(const std::function<void()> &body);

/// The last recorded error (UTF-8), or nullptr.
const char *lastError();

} // namespace ModuleState
