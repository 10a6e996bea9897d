// The module's exported functions (see neogrid_module.h). Each runs with the
// floating-point exceptions masked and gives the host its own words back;
// a failure is kept for NeoGridLastError() and, where a user sees windows,
// shown in the error box (LibExit's excepted).

#include "neogrid_module.h"

#include "ConsoleLauncher.h"
#include "DbConnection.h"
#include "FailureBox.h"
#include "FloatingPointWords.h"
#include "GlobalLibrary.h"
#include "HostPlatform.h"
#include "ModuleState.h"
#include "ParameterBlock.h"

#ifdef _WIN32
#define NEOGRID_EXPORT extern "C" __declspec(dllexport)
#else
#define NEOGRID_EXPORT extern "C" __attribute__((visibility("default")))
#endif

NEOGRID_EXPORT void NEOGRID_CALL DBSyncXE(int32_t, int32_t, const char *parameters)
{
    FloatingPointGuard words;
    ModuleState::guard([parameters] {
        const ParameterBlock block = ParameterBlock::parse(QByteArray(parameters ? parameters : ""));
        DbConnection &connection = Global_Library->DBXConnection();
        block.applyTo(connection);
        // Other parameters than those it is open with: connect again with them.
        if (connection.parametersChangedSinceOpen())
            connection.close();
        connection.open();
    });
    FailureBox::showLastError();
}

NEOGRID_EXPORT void NEOGRID_CALL SetEmpresa(double codigo_empresa)
{
    FloatingPointGuard words;
    ModuleState::guard([codigo_empresa] { Global_Library->SetEmpresa(codigo_empresa); });
    FailureBox::showLastError();
}

NEOGRID_EXPORT void NEOGRID_CALL Ex_F_IntegracaoNeoGridReridedi(int32_t, unsigned char modal)
{
    FloatingPointGuard words;
    ModuleState::guard([modal] {
        const bool ownLoop = HostPlatform::modelessConsoleNeedsOwnLoop(ModuleState::ownsApplication());
        ConsoleLauncher::show(Global_Library->DBXConnection(), modal != 0, !ownLoop, HostPlatform::consoleHost());
    });
    FailureBox::showLastError();
}

NEOGRID_EXPORT void NEOGRID_CALL LibExit(void)
{
    FloatingPointGuard words;
    // No box: the host is closing, and nothing may wait on a user while it unloads.
    ModuleState::guard([] { ModuleState::exit(); }, ModuleState::StartUp::No);
}

NEOGRID_EXPORT const char *NEOGRID_CALL NeoGridLastError(void)
{
    return ModuleState::lastErrorForHost();
}

NEOGRID_EXPORT const NeoGridWideChar *NEOGRID_CALL NeoGridLastErrorW(void)
{
    return reinterpret_cast<const NeoGridWideChar *>(ModuleState::lastErrorWide());
}
