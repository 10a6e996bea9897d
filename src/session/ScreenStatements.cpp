#include "ScreenStatements.h"

#include "HostObjects.h"
#include "SqlDialect.h"

namespace ScreenStatements {

QStringList empresasDoUsuario(const SqlDialect &d)
{
    const QString label = d.concat({QStringLiteral("'('"), d.numberToChar(QStringLiteral("codigo_empresa"), QStringLiteral("09")),
                                    QStringLiteral("') '"), QStringLiteral("razao_social")});
    return {QStringLiteral("select codigo_empresa,"),
            QStringLiteral("       uf,"),
            QStringLiteral("       %1 razao_social,").arg(label),
            QStringLiteral("       razao_social desc_empresa_faturamento,"),
            QStringLiteral("       nome_fantasia"),
            QStringLiteral("from telka_fis.empresa"),
            QStringLiteral("where telka.permissao_empresa(codigo_empresa) = 1"),
            QStringLiteral("order by razao_social")};
}

QStringList permissoesDoUsuario(const SqlDialect &d)
{
    auto flag = [&d](const char *getter, const char *name) {
        return QStringLiteral("%1 %2").arg(d.nvl(d.functionCall(QLatin1String(getter)), QStringLiteral("0")), QLatin1String(name));
    };
    return {QStringLiteral("SELECT %1, %2, %3%4")
                .arg(flag(HostObjects::GetNoInsert, "NO_INSERT"), flag(HostObjects::GetNoUpdate, "NO_UPDATE"),
                     flag(HostObjects::GetNoDelete, "NO_DELETE"), d.fromDual(QStringLiteral("from")))};
}

} // namespace ScreenStatements
