#include "IntegrationStatements.h"

#include "SqlDialect.h"

namespace IntegrationStatements {

QStringList empresas(const SqlDialect &d)
{
    const SqlDialect::OuterJoin supplier = d.outerJoin(QStringLiteral("telka_mat.fornecedor f"), QStringLiteral("e.integracao_neogrid_fornec"),
                                                       QStringLiteral("f.codigo_fornecedor"));
    const QString description = d.concat({QStringLiteral("'('"), d.numberToChar(QStringLiteral("e.codigo_empresa"), QStringLiteral("09")),
                                          QStringLiteral("') '"), QStringLiteral("e.razao_social")});
    QStringList lines{QStringLiteral("select e.codigo_empresa"),
                      QStringLiteral("      ,e.razao_social"),
                      QStringLiteral("      ,e.utiliza_integracao_neogrid"),
                      QStringLiteral("      ,e.integracao_neogrid_caminho"),
                      QStringLiteral("      ,e.integracao_neogrid_fornec"),
                      QStringLiteral("      ,f.razao_social razao_social_fornecedor"),
                      QStringLiteral("      ,%1 descricao_empresa").arg(description),
                      QStringLiteral("  from telka_fis.empresa e"),
                      QStringLiteral("      ") + supplier.fromItem};
    if (!supplier.whereCondition.isEmpty())
        lines << QStringLiteral(" where ") + supplier.whereCondition;
    lines << QStringLiteral(" order by e.codigo_empresa");
    return lines;
}

QStringList produtos(const SqlDialect &)
{
    return {QStringLiteral("select pn.*, p.codigo_produto, p.descricao"),
            QStringLiteral("  from telka_ven.produto_neogrid pn, telka_ven.produto p"),
            QStringLiteral(" where p.sequencial_produto = pn.sequencial_produto"),
            QStringLiteral("   and pn.codigo_empresa = :codigo_empresa")};
}

QStringList historico(const SqlDialect &d)
{
    return {QStringLiteral("select h.*,"),
            QStringLiteral("       case when h.automatico = 1 then 'Automático' else 'Manual' end tipo_integracao,"),
            QStringLiteral("       case when %1 is null then 'Ok' else 'Erro' end status_integracao")
                .arg(d.lobToText(QStringLiteral("h.mensagem_integracao"))),
            QStringLiteral("  from telka_ven.historico_neogrid h"),
            QStringLiteral(" where h.codigo_empresa = :codigo_empresa"),
            QStringLiteral(" order by h.data_integracao desc")};
}

QString pesquisaFornecedores()
{
    return QStringLiteral("select f.codigo_fornecedor \"Código\", f.razao_social \"Razão Social\" from telka_mat.fornecedor f "
                          "order by f.codigo_fornecedor");
}

QString pesquisaProdutos()
{
    return QStringLiteral("select * from (select p.codigo_produto \"Código\",   p.descricao \"Descrição\",   "
                          "p.sequencial_produto \"Chave\"   from telka_ven.produto p,   telka_mat.material m   "
                          "where m.codigo_material = p.codigo_material   and m.situacao <> 'B'   and not exists "
                          "(select 1 from telka_ven.produto_neogrid pn   where pn.sequencial_produto = p.sequencial_produto"
                          "   and pn.codigo_empresa = :codigo_empresa) order by p.codigo_produto) t");
}

LookUp nomeFornecedor()
{
    return {QStringLiteral("TELKA_MAT.FORNECEDOR"), QStringLiteral("Razao_social"), QStringLiteral("CODIGO_FORNECEDOR"), QString()};
}

LookUp entidadeFornecedor()
{
    return {QStringLiteral("TELKA_MAT.FORNECEDOR"), QStringLiteral("id_entidade"), QStringLiteral("CODIGO_FORNECEDOR"), QString()};
}

} // namespace IntegrationStatements
