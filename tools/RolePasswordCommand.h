#pragma once

#include <QTextStream>

// neogrid-export --grava-senha-papel: the installer stores the role
// password for the machine (RoleSecretStore), asked on the terminal twice
// without echo, or read as one line from the standard input of a script;
// it also registers the event log's source. Returns the exit status.
namespace RolePasswordCommand {

int run(QTextStream &out, QTextStream &err);

} // namespace RolePasswordCommand
