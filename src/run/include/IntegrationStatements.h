#pragma once

#include <QString>
#include <QStringList>

class SqlDialect;

// The statements of the integration screens, each written once; the dialect
// supplies what the host's Oracle database and the stand-in spell differently.
namespace IntegrationStatements {

/// The console's list: every company with its integration columns, the
/// supplier's name (outer-joined) and "(NN) name", by code.
QStringList empresas(const SqlDialect &d);
/// The company's enabled products (:codigo_empresa) with product code and description.
QStringList produtos(const SqlDialect &d);
/// The company's runs (:codigo_empresa), newest first, with "Automático"/"Manual" and "Ok"/"Erro".
QStringList historico(const SqlDialect &d);
/// The search dialog's statement of suppliers: "Código", "Razão Social".
QString pesquisaFornecedores();
/// The search dialog's statement of products that the company
/// (:codigo_empresa, a float) may still enable (not enabled yet, material
/// not "B"): "Código", "Descrição", "Chave".
QString pesquisaProdutos();

/// A value that BuscaValor looks up: its table, its column, the key column
/// and an extra condition (empty: none).
struct LookUp
{
    QString table;
    QString column;
    QString key;
    QString condition;
};
/// The supplier's name on the settings screen, by its code.
LookUp nomeFornecedor();
/// The supplier's entity, whose activity the settings screen checks.
LookUp entidadeFornecedor();

} // namespace IntegrationStatements
