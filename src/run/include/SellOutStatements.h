#pragma once

#include <QStringList>

class SqlDialect;

// The statements of the sell-out files, each written once; the dialect
// supplies what the host's Oracle database and the stand-in spell
// differently. Parameters: codigo_empresa (float), data_inicial and
// data_final (dates; data_final of the company selection a date-time).
namespace SellOutStatements {

/// The companies of a run (0: every company with enabled products), with folder and file names.
QStringList empresaSelecionada(const SqlDialect &d);
/// Header of CADPROD, CADSITE and PDVS: "H", the company's CNPJ, the server's date.
QStringList cabecalho(const SqlDialect &d);
/// Header of POSESTQ and SELLOUT: "H", the company's CNPJ, the period.
QStringList cabecalhoMovimento(const SqlDialect &d);
/// Trailer of every file: one "E" per row of the host's configuration table.
QStringList fim(const SqlDialect &d);
/// CADPROD: one line per enabled product.
QStringList produto(const SqlDialect &d);
/// CADSITE: the company itself.
QStringList cds(const SqlDialect &d);
/// POSESTQ: stock of each enabled product on the day before the period.
QStringList posicaoEstoque(const SqlDialect &d);
/// SELLOUT: items of enabled products sold or returned in the period.
QStringList vendas(const SqlDialect &d);
/// PDVS: the clients that bought or returned in the period.
QStringList clientes(const SqlDialect &d);
/// The history table's columns for appending a row; it reads no row, so that
/// its cost does not grow with the history.
QStringList historico();

} // namespace SellOutStatements
