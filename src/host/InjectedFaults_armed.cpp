// The checks' copy of the module only (see InjectedFaults.h).
#include "InjectedFaults.h"

#include <windows.h>

#include <cwchar>
#include <stdexcept>

namespace InjectedFaults {

namespace {

const wchar_t *entryName(Entry entry)
{
    switch (entry) {
    case Entry::Export:
        return L"export";
    case Entry::WindowProcedure:
        return L"window";
    case Entry::CreationHook:
        return L"creation";
    case Entry::MessageHook:
        return L"message";
    case Entry::QtDispatch:
        return L"qt";
    case Entry::Uncatchable:
        return L"uncatchable";
    }
    return L"";
}

[[noreturn]] void raise()
{
    throw std::runtime_error("falha injetada pelos testes");
}

} // namespace

void at(Entry entry)
{
    // The process's environment block, not the C runtime's copy: the test
    // host arms and disarms it between its calls.
    wchar_t armed[32] = {};
    const DWORD length = GetEnvironmentVariableW(L"NEOGRID_INJECT_FAULT", armed, 32);
    if (length == 0 || length >= 32 || std::wcscmp(armed, entryName(entry)) != 0)
        return;
    SetEnvironmentVariableW(L"NEOGRID_INJECT_FAULT_FIRED", armed); // the test host's proof that it fired
    if (entry == Entry::Uncatchable)
        [] () noexcept { raise(); }(); // std::terminate, as a noexcept function of Qt's would
    raise();
}

} // namespace InjectedFaults
