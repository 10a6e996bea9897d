#pragma once

#include <QStringList>

class SqlDialect;

// The statements of the screen framework, each written once; the dialect
// supplies what the host's Oracle database and the stand-in spell differently.
namespace ScreenStatements {

/// The companies the session's user may see ("(###) name" as razao_social), by that name.
QStringList empresasDoUsuario(const SqlDialect &d);
/// The session user's three permission flags NO_INSERT, NO_UPDATE, NO_DELETE (0 when unset).
QStringList permissoesDoUsuario(const SqlDialect &d);

} // namespace ScreenStatements
