/*
 * Gets the password, checks it and only then hands it to RoleSecretStore, so a refusal before that
 * call stores nothing. Refusals and a ModuleError from the write end the same way: one message on
 * err and status 1. The event source is registered after the write, and a failure there is only a
 * warning that leaves the status at 0.
 */
#include "RolePasswordCommand.h"

#include "EventLog.h"
#include "GlobalLibrary.h"
#include "HostObjects.h"
#include "ModuleError.h"
#include "RoleSecretStore.h"
#include "Terminal.h"

#include <cstdio>

namespace RolePasswordCommand {

namespace {

QString readLineFromInput()
{
    QTextStream in(stdin);
    // readLine drops the line end, so a script's final newline never becomes part of the password;
    // at end of input it returns a null string, which the empty check in run refuses.
    return in.readLine();
}

} // namespace

int run(QTextStream &out, QTextStream &err)
{
    const auto fail = [&err](const QString &message) {
        err << "neogrid-export: " << message << "\n";
        err.flush();
        return 1;
    };
    if (!RoleSecretStore::available())
        return fail(QStringLiteral("a senha do papel só pode ser gravada no Windows; aqui use a variável NEOGRID_ROLE_PASSWORD"));
    const QString role = QLatin1String(HostObjects::ApplicationRole);
    QString password;
    if (Terminal::isTerminal(stdin)) {
        password = Terminal::promptPassword(QStringLiteral("Senha do papel %1: ").arg(role));
        // An empty first answer skips the second prompt and is refused by the empty check below.
        if (!password.isEmpty() && Terminal::promptPassword(QStringLiteral("Repita a senha: ")) != password)
            return fail(QStringLiteral("as duas senhas digitadas não são iguais; nada foi gravado"));
    } else {
        password = readLineFromInput();
    }
    if (password.isEmpty())
        return fail(QStringLiteral("nenhuma senha foi informada; nada foi gravado"));
    if (!TGlobal_Library::rolePasswordIsValid(password))
        return fail(QStringLiteral("a senha do papel só pode conter letras, dígitos e '_'; nada foi gravado"));
    try {
        RoleSecretStore::write(password);
    } catch (const ModuleError &e) {
        return fail(e.message());
    }
    out << "Senha do papel " << role << " gravada, cifrada, em " << RoleSecretStore::location()
        << ": o módulo no ERP e esta ferramenta a usam quando NEOGRID_ROLE_PASSWORD não está definida.\n";
    const QString notRegistered = EventLog::registerSource();
    if (!notRegistered.isEmpty())
        err << "neogrid-export: aviso: " << notRegistered << "\n";
    out.flush();
    err.flush();
    return 0;
}

} // namespace RolePasswordCommand
