// The module's exported functions (see neogrid_module.h).

#include "neogrid_module.h"

#include "ConsoleLauncher.h"
#include "DbConnection.h"
#include "GlobalLibrary.h"
#include "ModuleState.h"
#include "ParameterBlock.h"

#define NEOGRID_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Start-up runs when the library is loaded.
__attribute__((constructor)) void moduleLoaded()
{
    ModuleState::startUp();
}

// A modeless console still open goes with the library: its code does.
__attribute__((destructor)) void moduleUnloaded()
{
    ConsoleLauncher::freeConsoles();
}

} // namespace

NEOGRID_EXPORT void DBSyncXE(int32_t, int32_t, const char *parameters)
{
    ModuleState::guard([parameters] {
        const ParameterBlock block = ParameterBlock::parse(QByteArray(parameters ? parameters : ""));
        DbConnection &connection = Global_Library->DBXConnection();
        block.applyTo(connection);
        // Other parameters than those it is open with: connect again with them.
        if (connection.parametersChangedSinceOpen())
            connection.close();
        connection.open();
    });
}

NEOGRID_EXPORT void SetEmpresa(double codigo_empresa)
{
    ModuleState::guard([codigo_empresa] { Global_Library->SetEmpresa(codigo_empresa); });
}

NEOGRID_EXPORT void Ex_F_IntegracaoNeoGridReridedi(int32_t, bool modal)
{
    ModuleState::guard([modal] {
        ConsoleLauncher::show(Global_Library->DBXConnection(), modal, !ModuleState::ownsApplication());
    });
}

NEOGRID_EXPORT void LibExit(void)
{
    ModuleState::guard([] { ModuleState::exit(); });
}

NEOGRID_EXPORT const char *NeoGridLastError(void)
{
    return ModuleState::lastError();
}
