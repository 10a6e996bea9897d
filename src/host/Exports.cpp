// The module's exported functions (see neogrid_module.h). Each runs with the
// floating-point exceptions masked and gives the host its own words back;
// a failure is kept for NeoGridLastError() and, where a user sees windows,
// shown in the error box (LibExit's excepted, and a call refused as busy).

#include "neogrid_module.h"

#include "ConsoleLauncher.h"
#include "DbConnection.h"
#include "FailureBox.h"
#include "FloatingPointWords.h"
#include "GlobalLibrary.h"
#include "HostPlatform.h"
#include "InjectedFaults.h"
#include "LastResort.h"
#include "ModuleError.h"
#include "ModuleState.h"
#include "ParameterBlock.h"

namespace {

// The host calls in while a loop of the module's runs (a console or a dialog
// of the module's is open, and a timer of the host's fires): the call is
// refused, so that nothing the loop runs on is freed or replaced under it.
bool moduleLoopRuns()
{
    return ConsoleLauncher::runsALoop() || HostPlatform::insideModuleLoop();
}

[[noreturn]] void refuseAsBusy(const char *exportName)
{
    throw ModuleError(QStringLiteral("O módulo está ocupado: o Console Integração NeoGrid - Reridedi está aberto. "
                                     "Feche o console antes de chamar %1.")
                          .arg(QLatin1String(exportName)));
}

// Whether a failed call shows the error box (LibExit's never: the host is
// closing, and nothing may wait on a user while it unloads).
enum class FailureShown { InBox, Never };

// An export's frame: the host's floating-point words kept, and nothing leaves
// as a C++ exception (on 32-bit Windows it could not unwind through the
// host's frames and would end the ERP), whatever fails outside the guard.
// A call refused as busy starts nothing up and shows no box: it came from
// the host's code, not from the user at the console.
// A call that meets the module's last resort (LastResort.h) fails with its
// reason, and so does every call after it.
template <typename Body>
void exportCall(const char *exportName, ModuleState::StartUp startUp, FailureShown shown, Body &&body) noexcept
{
    FloatingPointGuard words;
    auto call = [&] {
        try {
            InjectedFaults::at(InjectedFaults::Entry::Export);
            const bool busy = moduleLoopRuns();
            // From here to the end of the error box, the module's own code runs.
            const HostPlatform::ModuleCall inModule(words.callerWords());
            ModuleState::guard(
                [&] {
                    if (busy)
                        refuseAsBusy(exportName);
                    body();
                },
                busy ? ModuleState::StartUp::No : startUp);
            if (!busy && shown == FailureShown::InBox)
                FailureBox::showLastError();
        } catch (const std::exception &e) {
            ModuleState::recordFailure(&e);
        } catch (...) {
            ModuleState::recordFailure(nullptr);
        }
    };
    if (!LastResort::run(call)) {
        try {
            ModuleState::recordMessage(LastResort::disabledReason().toUtf8().constData());
        } catch (...) {
            ModuleState::recordFailure(nullptr);
        }
    }
}

} // namespace

#ifdef _WIN32
#define NEOGRID_EXPORT extern "C" __declspec(dllexport)
#else
#define NEOGRID_EXPORT extern "C" __attribute__((visibility("default")))
#endif

NEOGRID_EXPORT void NEOGRID_CALL DBSyncXE(int32_t, int32_t, const char *parameters)
{
    exportCall("DBSyncXE", ModuleState::StartUp::IfNeeded, FailureShown::InBox, [parameters] {
        const ParameterBlock block = ParameterBlock::parseText(HostPlatform::fromHostText(parameters));
        DbConnection &connection = Global_Library->DBXConnection();
        block.applyTo(connection);
        // Other parameters than those it is open with: connect again with them.
        if (connection.parametersChangedSinceOpen())
            connection.close();
        connection.open();
    });
}

NEOGRID_EXPORT void NEOGRID_CALL SetEmpresa(double codigo_empresa)
{
    exportCall("SetEmpresa", ModuleState::StartUp::IfNeeded, FailureShown::InBox,
               [codigo_empresa] { Global_Library->SetEmpresa(codigo_empresa); });
}

NEOGRID_EXPORT void NEOGRID_CALL Ex_F_IntegracaoNeoGridReridedi(int32_t hostWindow, unsigned char modal)
{
    exportCall("Ex_F_IntegracaoNeoGridReridedi", ModuleState::StartUp::IfNeeded, FailureShown::InBox, [hostWindow, modal] {
        HostPlatform::noteHostWindow(hostWindow);
        const bool ownLoop = HostPlatform::modelessConsoleNeedsOwnLoop(ModuleState::ownsApplication());
        ConsoleLauncher::show(Global_Library->DBXConnection(), Global_Library->settings(), modal != 0, !ownLoop);
    });
}

NEOGRID_EXPORT void NEOGRID_CALL LibExit(void)
{
    exportCall("LibExit", ModuleState::StartUp::No, FailureShown::Never, [] { ModuleState::exit(); });
}

NEOGRID_EXPORT const char *NEOGRID_CALL NeoGridLastError(void)
{
    return ModuleState::lastErrorForHost();
}

NEOGRID_EXPORT const NeoGridWideChar *NEOGRID_CALL NeoGridLastErrorW(void)
{
    return reinterpret_cast<const NeoGridWideChar *>(ModuleState::lastErrorWide());
}
