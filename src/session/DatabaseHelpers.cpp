#include "DatabaseHelpers.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbQuery.h"
#include "FieldText.h"
#include "SqlDialect.h"
#include "TextTrim.h"

namespace HelperStatements {

QStringList buscaValor(const QString &tabela, const QString &coluna, const QString &chave, const QString &condicao)
{
    QStringList lines{QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1").arg(coluna, tabela, chave)};
    if (!condicao.isEmpty())
        lines << QStringLiteral("AND (%1)").arg(condicao);
    return lines;
}

QString proximoSequencial(const SqlDialect &d, const QString &sequencia)
{
    return QStringLiteral("SELECT %1 SEQUENCIAL%2").arg(d.nextValue(sequencia), d.fromDual(QStringLiteral("FROM")));
}

QString dataServidor(const SqlDialect &d)
{
    return QStringLiteral("SELECT %1 \"Data\"%2").arg(d.serverClock(), d.fromDual(QStringLiteral("FROM")));
}

QStringList entidadeAtiva()
{
    return {QStringLiteral(" select ativa "), QStringLiteral("   from telka_ven.entidade "),
            QStringLiteral("  where id_entidade = :id_entidade ")};
}

} // namespace HelperStatements

std::optional<QString> BuscaValor(DbConnection &connection, const QString &tabela, const QString &coluna,
                                  const QString &chave, const QString &condicao, const QVariant &valor)
{
    DbQuery query(&connection);
    query.setSql(HelperStatements::buscaValor(tabela, coluna, chave, condicao));
    query.paramByName(QStringLiteral("1")).setValue(valor);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    return query.field(0).asString();
}

double ProximoSequencial(DbConnection &connection, const QString &sequencia)
{
    const QString name = trimBlanksAndControls(sequencia);
    try {
        const SqlDialect &d = connection.dialect();
        DbQuery query(&connection);
        query.setSql({HelperStatements::proximoSequencial(d, name)});
        query.open();
        return query.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception &) {
        throw DbError(QStringLiteral("Sequence %1 não existe!").arg(name));
    }
}

QDateTime DataServidor(DbConnection &connection)
{
    const SqlDialect &d = connection.dialect();
    DbQuery query(&connection);
    query.setSql({HelperStatements::dataServidor(d)});
    query.open();
    const QDateTime now = query.fieldByName(QStringLiteral("Data")).asDateTime();
    query.close();
    return now;
}

bool RegistroAlterado(const DbQuery *query)
{
    if (!query || !query->isActive() || query->isEmpty())
        return false;
    const DbQuery::State state = query->state();
    for (int i = 0; i < query->fieldCount(); ++i) {
        const DbField &f = query->field(i);
        if (f.isLargeObject()) {
            if (f.isModified())
                return true;
        } else if (state == DbQuery::State::Edit) {
            if (f.asString() != FieldText::format(f.oldValue(), f.type()))
                return true;
        } else if (state == DbQuery::State::Insert) {
            if (!f.isNull())
                return true;
        }
    }
    return false;
}

qint32 EntidadeAtiva(DbConnection &connection, double idEntidade)
{
    DbQuery query(&connection);
    query.setSql(HelperStatements::entidadeAtiva());
    query.paramByName(QStringLiteral("id_entidade")).setFloat(idEntidade);
    query.open();
    if (query.isEmpty() || query.field(0).isNull())
        return 0;
    return qint32(query.field(0).asInteger());
}
