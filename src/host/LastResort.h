#pragma once

#include <QString>

// The module's last resort on the host's thread. A C++ exception that cannot
// be caught ends in std::terminate, which would end the ERP's process: one
// thrown through frames the unwinder cannot step over (on 32-bit Windows,
// DWARF unwinding stops at code without unwind tables, as user32's), or one
// leaving a noexcept function (Qt's, on memory exhaustion). Inside a call
// run() guards, terminate comes back to that call instead: the module is
// disabled (its windows hidden and no longer handed to Qt, the host's windows
// enabled again), a box says so, and every later call is refused with the
// reason. Nothing of what the lost call did can be trusted any more, so
// nothing is resumed: the ERP goes on, without the console, until it restarts.
// Outside such a call (another thread, no call of the module's running),
// terminate ends the process as before, after the box.
namespace LastResort {

/// Runs body; false when terminate came back to it (the module is then disabled).
/// Calls inside a guarded call run as part of the outermost one.
bool run(void (*body)(void *), void *context);

template <typename Body>
bool run(Body &body)
{
    return run([](void *b) { (*static_cast<Body *>(b))(); }, &body);
}

/// The module unloads: the process's terminate handler is given back.
void release();

/// Whether terminate came back to a guarded call: the module is disabled.
bool disabled();

/// Why the module is disabled, or empty while it is not.
QString disabledReason();

} // namespace LastResort
