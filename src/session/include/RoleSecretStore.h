#pragma once

#include <QString>

#include <optional>

// The role password kept for the whole machine by its installer
// (neogrid-export --grava-senha-papel), for an ERP whose process has no
// NEOGRID_ROLE_PASSWORD: on Windows encrypted with the system's data
// protection for the machine, in a registry key under HKEY_LOCAL_MACHINE
// that only administrators may write, so that it never lies in the clear
// in the registry nor in every process's environment. Elsewhere there is
// no store.
namespace RoleSecretStore {

/// Whether this system has the store.
bool available();

/// Where the password is kept, as messages name it.
QString location();

/// The stored password, or nothing when none was stored; throws
/// ModuleError with the reason when one is stored but cannot be read.
std::optional<QString> read();

/// Stores `password`, replacing an earlier one; throws ModuleError with
/// the system's reason (an unprivileged user: access denied).
void write(const QString &password);

} // namespace RoleSecretStore
