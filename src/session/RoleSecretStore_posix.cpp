#include "RoleSecretStore.h"

#include "ModuleError.h"

// No store on this system: the setting NEOGRID_ROLE_PASSWORD alone.
namespace RoleSecretStore {

bool available()
{
    return false;
}

QString location()
{
    return QString();
}

std::optional<QString> read()
{
    return std::nullopt;
}

void write(const QString &)
{
    throw ModuleError(QStringLiteral("A senha do papel só pode ser gravada no Windows; aqui use a variável NEOGRID_ROLE_PASSWORD."));
}

} // namespace RoleSecretStore
