#pragma once

// Where Windows (or the host) enters the module's code on the host's thread.
// Each entry catches everything: on 32-bit Windows a C++ exception cannot
// unwind through user32's or the host's frames and would end the ERP.
//
// The module shipped links InjectedFaults_none.cpp, where at() does nothing.
// The checks' copy of the module links InjectedFaults_armed.cpp instead: there
// at() throws while the process's NEOGRID_INJECT_FAULT names the entry, so
// that the test host can prove each entry's catch.
namespace InjectedFaults {

enum class Entry {
    Export,          // an exported function, before its guard
    WindowProcedure, // the procedure that wraps the module's windows
    CreationHook,    // the hook that sees each window created on the thread
    MessageHook,     // the hook that sees each message the thread retrieves
    QtDispatch,      // inside Qt's dispatch of a message, outside the module's handlers
    Uncatchable,     // the same place, out of a noexcept function: std::terminate
};

void at(Entry entry);

} // namespace InjectedFaults
