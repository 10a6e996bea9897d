#pragma once

#include <QString>

// The system user this process runs as, as messages about a folder it may
// not write name it (a scheduled task runs as another user than the ERP).
namespace SystemUser {

/// The user's name, or "?" when the system does not say.
QString name();

} // namespace SystemUser
