// The module's exported functions (see neogrid_module.h). Each runs with the
// floating-point exceptions masked and gives the host its own words back;
// a failure is kept for NeoGridLastError() and, where a user sees windows,
// shown in the error box (LibExit's excepted, and a call refused while a console runs).

#include "neogrid_module.h"

#include "ConsoleLauncher.h"
#include "DbConnection.h"
#include "FailureBox.h"
#include "FloatingPointWords.h"
#include "GlobalLibrary.h"
#include "HostPlatform.h"
#include "InjectedFaults.h"
#include "ModuleError.h"
#include "ModuleState.h"
#include "ParameterBlock.h"

namespace {

// The host calls in while a console of the module runs its loop (a timer of
// the host's, a second ERP window): the call is refused, so that nothing the
// loop runs on is freed or replaced under it.
void refuseWhileAConsoleRuns(const char *exportName)
{
    if (ConsoleLauncher::runsALoop()) {
        throw ModuleError(QStringLiteral("O módulo está ocupado: o Console Integração NeoGrid - Reridedi está aberto. "
                                         "Feche o console antes de chamar %1.")
                              .arg(QLatin1String(exportName)));
    }
}

// The error box of a failed call, except for one refused while a console
// runs: that call came from the host's code, not from the user at the console.
void showFailure()
{
    if (!ConsoleLauncher::runsALoop())
        FailureBox::showLastError();
}

// An export's frame: the host's floating-point words kept, and nothing leaves
// as a C++ exception (on 32-bit Windows it could not unwind through the
// host's frames and would end the ERP), whatever fails outside the guard.
template <typename Body>
void exportCall(Body &&body) noexcept
{
    FloatingPointGuard words;
    try {
        InjectedFaults::at(InjectedFaults::Entry::Export);
        body();
    } catch (const std::exception &e) {
        ModuleState::recordFailure(&e);
    } catch (...) {
        ModuleState::recordFailure(nullptr);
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
    exportCall([parameters] {
        ModuleState::guard([parameters] {
            refuseWhileAConsoleRuns("DBSyncXE");
            const ParameterBlock block = ParameterBlock::parse(QByteArray(parameters ? parameters : ""));
            DbConnection &connection = Global_Library->DBXConnection();
            block.applyTo(connection);
            // Other parameters than those it is open with: connect again with them.
            if (connection.parametersChangedSinceOpen())
                connection.close();
            connection.open();
        });
        showFailure();
    });
}

NEOGRID_EXPORT void NEOGRID_CALL SetEmpresa(double codigo_empresa)
{
    exportCall([codigo_empresa] {
        ModuleState::guard([codigo_empresa] {
            refuseWhileAConsoleRuns("SetEmpresa");
            Global_Library->SetEmpresa(codigo_empresa);
        });
        showFailure();
    });
}

NEOGRID_EXPORT void NEOGRID_CALL Ex_F_IntegracaoNeoGridReridedi(int32_t, unsigned char modal)
{
    exportCall([modal] {
        ModuleState::guard([modal] {
            refuseWhileAConsoleRuns("Ex_F_IntegracaoNeoGridReridedi");
            const bool ownLoop = HostPlatform::modelessConsoleNeedsOwnLoop(ModuleState::ownsApplication());
            ConsoleLauncher::show(Global_Library->DBXConnection(), modal != 0, !ownLoop, HostPlatform::consoleHost());
        });
        showFailure();
    });
}

NEOGRID_EXPORT void NEOGRID_CALL LibExit(void)
{
    // No box: the host is closing, and nothing may wait on a user while it unloads.
    exportCall([] {
        ModuleState::guard(
            [] {
                refuseWhileAConsoleRuns("LibExit");
                ModuleState::exit();
            },
            ModuleState::StartUp::No);
    });
}

NEOGRID_EXPORT const char *NEOGRID_CALL NeoGridLastError(void)
{
    return ModuleState::lastErrorForHost();
}

NEOGRID_EXPORT const NeoGridWideChar *NEOGRID_CALL NeoGridLastErrorW(void)
{
    return reinterpret_cast<const NeoGridWideChar *>(ModuleState::lastErrorWide());
}
