/*
 * Ties each export file to its name column, header kind and detail query; the run steps and the
 * company query walk this one table, so its order is the index order of names and queries.
 */
#include "SellOutFiles.h"

#include "SellOutStatements.h"

QStringList SellOutFile::header(const SqlDialect &d) const
{
    // The movement header carries the period's two dates, the plain one the server's current day.
    return periodHeader ? SellOutStatements::cabecalhoMovimento(d) : SellOutStatements::cabecalho(d);
}

namespace SellOutFiles {

const std::array<SellOutFile, Count> &all()
{
    // The last string has one letter per detail column, in select order: CADPROD has 18, with N at
    // codigo_grupo and volume_embalagem.
    static const std::array<SellOutFile, Count> files{{
        {"CADPROD", "nome_arquivo_produtos", "Q_Produto", false, &SellOutStatements::produto, "TTTTTNTTTTTTTTTNTT"},
        {"CADSITE", "nome_arquivo_cds", "Q_CDS", false, &SellOutStatements::cds, "TTTTTTTT"},
        {"POSESTQ", "nome_arquivo_estoque", "Q_PosicaoEstoque", true, &SellOutStatements::posicaoEstoque, "TTTTTTNTT"},
        {"SELLOUT", "nome_arquivo_vendas", "Q_Vendas", true, &SellOutStatements::vendas, "TTTTTTNNTNTTNNTTTTTTT"},
        {"PDVS", "nome_arquivo_clientes", "Q_Clientes", false, &SellOutStatements::clientes, "TTTTTTTTTTTTTTTTT"},
    }};
    return files;
}

} // namespace SellOutFiles
