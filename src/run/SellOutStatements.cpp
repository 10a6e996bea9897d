#include "SellOutStatements.h"

#include "HostObjects.h"
#include "SellOutFiles.h"
#include "SqlDialect.h"

namespace SellOutStatements {

namespace {

QString dateParam(const SqlDialect &d, const char *name)
{
    return d.typedParameter(QLatin1String(name), ParamType::Date);
}

// The product's EAN-13 or EAN-14 for the company in `companyColumn`, else its own code.
QString barCode(const SqlDialect &d, const QString &companyColumn = QStringLiteral("e.codigo_empresa"))
{
    const QString ean = d.firstRowOnly(QStringLiteral(
        "select ean.codigo_ean from telka_ven.produto_ean ean"
        " where ean.sequencial_produto = p.sequencial_produto"
        " and ean.codigo_empresa = %1 and ean.padrao in ('13','14')").arg(companyColumn));
    return d.nvl(QStringLiteral("(%1)").arg(ean), QStringLiteral("p.codigo_produto"));
}

QString representative(const SqlDialect &d)
{
    return d.concat({QStringLiteral("r.codigo_representante"), QStringLiteral("'-'"), QStringLiteral("r.razao_social")});
}

QString fileName(const SqlDialect &d, const char *kind)
{
    return d.concat({d.lpad(QStringLiteral("E.CODIGO_EMPRESA"), 2, QStringLiteral("0")), QStringLiteral("'_ACC_'"),
                     QStringLiteral("'%1_'").arg(QLatin1String(kind)),
                     d.dateToChar(d.typedParameter(QStringLiteral("data_final"), ParamType::DateTime), QStringLiteral("YYYYMMDD")),
                     QStringLiteral("'.txt'")});
}

// The company, its integration supplier, its parameters and its enabled products.
const QStringList kCompanyProductTables{
    QStringLiteral("  from telka_fis.empresa e"),
    QStringLiteral("      ,telka_mat.fornecedor f"),
    QStringLiteral("      ,telka_ven.parametros pa"),
    QStringLiteral("      ,telka_ven.produto_neogrid pn"),
    QStringLiteral("      ,telka_ven.produto p"),
};
const QStringList kCompanyProductJoins{
    QStringLiteral(" where e.codigo_empresa = :codigo_empresa"),
    QStringLiteral("   and f.codigo_fornecedor = e.integracao_neogrid_fornec"),
    QStringLiteral("   and pa.codigo_empresa = e.codigo_empresa"),
    QStringLiteral("   and pn.codigo_empresa = e.codigo_empresa"),
    QStringLiteral("   and p.sequencial_produto = pn.sequencial_produto"),
};

// The statement-local tables of the sales and points-of-sale files. Each is
// computed once per statement: the company's numbers once, each enabled
// product's bar code once per product, each note's client and representative
// once per note, instead of once per sale item. The joins between them are the
// same inner joins as between their tables, so every row keeps its multiplicity.
const QString kCompanyTable = QStringLiteral("empresa_neogrid");
const QString kProductTable = QStringLiteral("produto_habilitado");

// The company with its integration supplier and its parameters (no row when
// either is missing, so that the files have no detail lines then).
QStringList companyTable(const SqlDialect &d)
{
    return d.computedOnce(kCompanyTable,
                          {QStringLiteral("select telka.so_numero(e.cgc) cnpj_empresa"),
                           QStringLiteral("      ,telka.so_numero(f.cgc) cnpj_fornecedor"),
                           QStringLiteral("  from telka_fis.empresa e"),
                           QStringLiteral("      ,telka_mat.fornecedor f"),
                           QStringLiteral("      ,telka_ven.parametros pa"),
                           QStringLiteral(" where e.codigo_empresa = :codigo_empresa"),
                           QStringLiteral("   and f.codigo_fornecedor = e.integracao_neogrid_fornec"),
                           QStringLiteral("   and pa.codigo_empresa = e.codigo_empresa")});
}

// The company's enabled products by their code, with the bar code when asked.
QStringList productTable(const SqlDialect &d, bool withBarCode)
{
    QStringList select{QStringLiteral("select p.codigo_produto")};
    if (withBarCode)
        select << QStringLiteral("      ,%1 numero_cod_barras").arg(barCode(d, QStringLiteral("pn.codigo_empresa")));
    select << QStringLiteral("  from telka_ven.produto_neogrid pn") << QStringLiteral("      ,telka_ven.produto p")
           << QStringLiteral(" where pn.codigo_empresa = :codigo_empresa")
           << QStringLiteral("   and p.sequencial_produto = pn.sequencial_produto");
    return d.computedOnce(kProductTable, select);
}

QStringList withClause(const QList<QStringList> &tables)
{
    QStringList lines;
    for (const QStringList &table : tables) {
        QStringList entry = table;
        entry.first().prepend(lines.isEmpty() ? QStringLiteral("with ") : QStringLiteral("    ,"));
        lines << entry;
    }
    return lines;
}

// The notes of the period in both branches: sales (outgoing notes of
// situation A or C with an order category of operation V, B or O) and returns
// (incoming notes of situation A tied to an order by a return report).
// `outgoingColumns` and `returnColumns` are the select lists of each;
// `condition` is one more condition on the note `nf`.
QStringList periodNotes(const SqlDialect &d, const QStringList &outgoingColumns, const QStringList &returnColumns,
                        const QString &condition)
{
    // Both dates are whole days: a note emitted at any time of the final date
    // belongs to the period. Both bounds compare the bare column, so the
    // notes' (company, emission date) index serves the range.
    const QStringList period{
        QStringLiteral(" where nf.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   and nf.data_emissao >= %1").arg(dateParam(d, "data_inicial")),
        QStringLiteral("   and nf.data_emissao < %1").arg(d.datePlusDays(dateParam(d, "data_final"), 1))};
    QStringList lines = outgoingColumns;
    lines << QStringLiteral("  from telka_nfe.nota_fiscal nf")
          << QStringLiteral("      ,telka_mat.nota_saida ns")
          << QStringLiteral("      ,telka_fin.cliente t")
          << QStringLiteral("      ,telka_ven.categoria_pedido cp")
          << QStringLiteral("      ,telka_ven.pedido pe")
          << QStringLiteral("      ,telka_fin.representante r")
          << period
          << QStringLiteral("   and nf.situacao in ('A','C')")
          << QStringLiteral("   and ns.id_nota_fiscal = nf.id_nota_fiscal")
          << QStringLiteral("   and t.codigo_cliente = ns.codigo_cliente")
          << QStringLiteral("   and cp.sequencial_categoria_pedido = ns.sequencial_categoria_pedido")
          << QStringLiteral("   and cp.operacao in ('V','B','O')")
          << QStringLiteral("   and pe.sequencial_pedido = ns.sequencial_pedido")
          << QStringLiteral("   and r.codigo_representante = pe.codigo_representante");
    if (!condition.isEmpty())
        lines << QStringLiteral("   and ") + condition;
    lines << QStringLiteral(" union all") << returnColumns
          << QStringLiteral("  from telka_nfe.nota_fiscal nf")
          << QStringLiteral("      ,telka_mat.nota_entrada ne")
          << QStringLiteral("      ,telka_fin.cliente t")
          << QStringLiteral("      ,telka_mat.categoria_nota_entrada cne")
          << QStringLiteral("      ,telka_ven.boletim_ocorrencia_dev b")
          << QStringLiteral("      ,telka_ven.pedido pe")
          << QStringLiteral("      ,telka_fin.representante r")
          << period
          << QStringLiteral("   and nf.situacao = 'A'")
          << QStringLiteral("   and ne.id_nota_fiscal = nf.id_nota_fiscal")
          << QStringLiteral("   and t.codigo_cliente = ne.codigo_cliente")
          << QStringLiteral("   and cne.sequencial_categoria_entrada = ne.sequencial_categoria_entrada")
          << QStringLiteral("   and b.sequencial_nota_entrada = ne.sequencial_nota_entrada")
          << QStringLiteral("   and pe.sequencial_pedido = b.sequencial_pedido")
          << QStringLiteral("   and r.codigo_representante = pe.codigo_representante");
    if (!condition.isEmpty())
        lines << QStringLiteral("   and ") + condition;
    return lines;
}

} // namespace

QStringList empresaSelecionada(const SqlDialect &d)
{
    const QString company = d.typedParameter(QStringLiteral("codigo_empresa"), ParamType::Float);
    QStringList lines{QStringLiteral("select e.codigo_empresa"), QStringLiteral("      ,e.integracao_neogrid_caminho")};
    for (const SellOutFile &file : SellOutFiles::all())
        lines << QStringLiteral("      ,%1 %2").arg(fileName(d, file.layout), QLatin1String(file.nameColumn));
    return lines + QStringList{
            QStringLiteral("  from telka_fis.empresa e"),
            QStringLiteral(" where e.codigo_empresa = %1").arg(d.decode(company, QStringLiteral("0"), QStringLiteral("e.codigo_empresa"), company)),
            QStringLiteral("   and exists (select 1 from telka_ven.produto_neogrid pn where pn.codigo_empresa = e.codigo_empresa)"),
            QStringLiteral(" order by e.codigo_empresa")};
}

QStringList cabecalho(const SqlDialect &d)
{
    return {QStringLiteral("select 'H' tipo_registro"),
            QStringLiteral("      ,e.cgc cnpj_distribuidor"),
            QStringLiteral("      ,%1 data_arquivo").arg(d.dateToChar(d.serverToday(), QStringLiteral("YYYYMMDD"))),
            QStringLiteral("  from telka_fis.empresa e"),
            QStringLiteral(" where e.codigo_empresa = :codigo_empresa"),
            QStringLiteral("   and e.utiliza_integracao_neogrid = 1"),
            QStringLiteral(" order by e.codigo_empresa")};
}

QStringList cabecalhoMovimento(const SqlDialect &d)
{
    return {QStringLiteral("select 'H' tipo_registro"),
            QStringLiteral("      ,e.cgc cnpj_distribuidor"),
            QStringLiteral("      ,%1 data_inicial").arg(d.dateToChar(dateParam(d, "data_inicial"), QStringLiteral("YYYYMMDD"))),
            QStringLiteral("      ,%1 data_final").arg(d.dateToChar(dateParam(d, "data_final"), QStringLiteral("YYYYMMDD"))),
            QStringLiteral("  from telka_fis.empresa e"),
            QStringLiteral(" where e.codigo_empresa = :codigo_empresa"),
            QStringLiteral("   and e.utiliza_integracao_neogrid = 1"),
            QStringLiteral(" order by e.codigo_empresa")};
}

QStringList fim(const SqlDialect &)
{
    return {QStringLiteral("select 'E' registro"), QStringLiteral("  from telka.config_telka")};
}

QStringList produto(const SqlDialect &d)
{
    return {QStringLiteral("select 'V' tipo_registro"),
            QStringLiteral("      ,f.cgc cnpj_fornecedor"),
            QStringLiteral("      ,f.razao_social descricao_fornecedor"),
            QStringLiteral("      ,p.codigo_produto codigo_interno"),
            QStringLiteral("      ,substr(p.descricao,1,60) descricao_produto"),
            QStringLiteral("      ,fa.codigo_familia codigo_grupo"),
            QStringLiteral("      ,fa.nome descricao_grupo"),
            QStringLiteral("      ,null codigo_familia"),
            QStringLiteral("      ,null descricao_familia"),
            QStringLiteral("      ,null codigo_subfamilia"),
            QStringLiteral("      ,null descricao_subfamilia"),
            QStringLiteral("      ,'E' tipo_codigo_barras"),
            QStringLiteral("      ,%1 numero_cod_barras").arg(barCode(d)),
            QStringLiteral("      ,u.descricao tipo_unidade_venda"),
            QStringLiteral("      ,'UN' unidade_produto"),
            QStringLiteral("      ,1 * 1000 volume_embalagem"),
            QStringLiteral("      ,case when pn.integracao_ativa = 1 then 'A' else 'I' end status_produto"),
            QStringLiteral("      ,%1 data_cadastro").arg(d.dateToChar(QStringLiteral("m.data_alteracao"), QStringLiteral("YYYYMMDD"))),
            QStringLiteral("  from telka_ven.produto_neogrid pn"),
            QStringLiteral("      ,telka_fis.empresa e"),
            QStringLiteral("      ,telka_ven.produto p"),
            QStringLiteral("      ,telka_mat.material m"),
            QStringLiteral("      ,telka_mat.familia fa"),
            QStringLiteral("      ,telka_mat.unidade_medida u"),
            QStringLiteral("      ,telka_mat.fornecedor f"),
            QStringLiteral(" where pn.codigo_empresa = :codigo_empresa"),
            QStringLiteral("   and e.codigo_empresa = pn.codigo_empresa"),
            QStringLiteral("   and p.sequencial_produto = pn.sequencial_produto"),
            QStringLiteral("   and m.codigo_material = p.codigo_material"),
            QStringLiteral("   and fa.codigo_familia = m.codigo_familia"),
            QStringLiteral("   and u.codigo_unidade_medida = p.codigo_unidade_medida"),
            QStringLiteral("   and f.codigo_fornecedor = e.integracao_neogrid_fornec")};
}

QStringList cds(const SqlDialect &)
{
    return {QStringLiteral("select 'V' tipo_registro"),
            QStringLiteral("      ,telka.so_numero(e.cgc) cnpj_empresa"),
            QStringLiteral("      ,substr(e.razao_social,1,60) descricao_empresa"),
            QStringLiteral("      ,e.uf"),
            QStringLiteral("      ,substr(e.cidade,1,60) cidade"),
            QStringLiteral("      ,substr(e.bairro,1,60) bairro"),
            QStringLiteral("      ,telka.so_numero(e.cep) cep"),
            QStringLiteral("      ,case when e.utiliza_integracao_neogrid = 1 then 'A' else 'I' end status"),
            QStringLiteral("  from telka_fis.empresa e"),
            QStringLiteral(" where e.codigo_empresa = :codigo_empresa"),
            QStringLiteral(" order by e.codigo_empresa")};
}

QStringList posicaoEstoque(const SqlDialect &d)
{
    // The stock of the day before the period; evaluated once for the test and once for the value.
    const QString stock = QStringLiteral("telka_mat.estoque_atual_almoxarifado(p.codigo_material, pa.almoxarifado_padrao, %1)")
                              .arg(d.dateMinusDays(d.typedParameter(QStringLiteral("Data_inicial"), ParamType::Date), 1));
    QStringList lines{QStringLiteral("select 'V' tipo_registro"),
                      QStringLiteral("      ,telka.so_numero(e.cgc) cnpj_empresa"),
                      QStringLiteral("      ,telka.so_numero(f.cgc) cnpj_fornecedor"),
                      QStringLiteral("      ,%1 numero_cod_barras").arg(barCode(d)),
                      QStringLiteral("      ,null numero_lote"),
                      QStringLiteral("      ,null validade_lote"),
                      QStringLiteral("      ,case when %1 < 0 then 0 else %1 end * 1000 quantidade_estoque").arg(stock),
                      QStringLiteral("      ,'H' tipo_estoque"),
                      QStringLiteral("      ,%1 data_estoque").arg(d.dateToChar(dateParam(d, "data_inicial"), QStringLiteral("YYYYMMDD")))};
    lines << kCompanyProductTables << kCompanyProductJoins << QStringLiteral(" order by e.codigo_empresa");
    return lines;
}

QStringList vendas(const SqlDialect &d)
{
    // Each note of the period once, with what its lines take from the note,
    // its client, order and representative, and its place in the file: by
    // billing date and document, and notes of one date and document in an
    // order of their own, so that the file is the same whatever plan or
    // dialect produced it.
    auto noteColumns = [&d](const QString &billing, const QString &transaction) {
        return QStringList{
            QStringLiteral("select nf.id_nota_fiscal"),
            QStringLiteral("      ,nf.numero_documento"),
            QStringLiteral("      ,%1 data_faturamento").arg(d.dateToChar(billing, QStringLiteral("YYYYMMDD"))),
            QStringLiteral("      ,%1 tipo_transacao").arg(transaction),
            QStringLiteral("      ,case when t.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv"),
            QStringLiteral("      ,telka.so_numero(t.cgc) cnpj_cliente"),
            QStringLiteral("      ,t.razao_social"),
            QStringLiteral("      ,nf.cep_dest"),
            QStringLiteral("      ,substr(%1,1,60) representante").arg(representative(d))};
    };
    const QStringList periodRows = periodNotes(
        d,
        noteColumns(QStringLiteral("pe.data_faturamento"),
                    QStringLiteral("case when nf.situacao = 'C' then 'C' when cp.operacao = 'O' then 'T' else cp.operacao end")),
        noteColumns(QStringLiteral("nf.data_emissao"), QStringLiteral("'DV'")), QString());
    const QStringList notes = d.computedOnce(
        QStringLiteral("nota_periodo"),
        {QStringLiteral("select x.*"),
         QStringLiteral("      ,row_number() over (order by x.data_faturamento, x.numero_documento, x.id_nota_fiscal, %1, x.identificado_pdv,")
             .arg(d.binaryText(QStringLiteral("x.tipo_transacao"))),
         QStringLiteral("                                   %1, %2, %3, %4) ordem")
             .arg(d.binaryText(QStringLiteral("x.cnpj_cliente")), d.binaryText(QStringLiteral("x.razao_social")),
                  d.binaryText(QStringLiteral("x.cep_dest")), d.binaryText(QStringLiteral("x.representante"))),
         QStringLiteral("  from ") + d.derivedTable(periodRows.join(QLatin1Char('\n')), QStringLiteral("x"))});
    // The items of each note in the note's place, then by their own columns.
    // Sorting the narrow item rows here and joining the notes by their place
    // spares the database a sort of the whole lines. The bar code leaves this
    // table already compared as binary text, so that the outer order is the
    // very order of this one and needs no sort of its own. The items are
    // reached only through the period's notes (the index on the note) and
    // their products found in the enabled ones hashed once, on both
    // dialects, so that a day's run costs the same after years of sales.
    const QStringList items{
        QStringLiteral("select o.ordem"),
        QStringLiteral("      ,%1 numero_cod_barras").arg(d.binaryText(QStringLiteral("ph.numero_cod_barras"))),
        QStringLiteral("      ,inf.quantidade * 1000 quantidade_vendida"),
        QStringLiteral("      ,trunc(inf.total_item,2)*100 valor_total_item"),
        QStringLiteral("      ,trunc(inf.cfop) cfop"),
        QStringLiteral("  from nota_periodo o"),
        QStringLiteral("      ,telka_nfe.item_nota inf"),
        QStringLiteral("      ,%1 ph").arg(kProductTable),
        QStringLiteral(" where inf.id_nota_fiscal = o.id_nota_fiscal"),
        QStringLiteral("   and inf.codigo_produto = ph.codigo_produto"),
        QStringLiteral(" order by o.ordem, numero_cod_barras, quantidade_vendida, valor_total_item, cfop")};
    QStringList lines = withClause({companyTable(d), productTable(d, true), notes});
    lines << QStringLiteral("select 'V' tipo_registro")
          << QStringLiteral("      ,c.cnpj_empresa")
          << QStringLiteral("      ,c.cnpj_fornecedor")
          << QStringLiteral("      ,i.numero_cod_barras")
          << QStringLiteral("      ,null numero_lote")
          << QStringLiteral("      ,null validade_lote")
          << QStringLiteral("      ,i.quantidade_vendida")
          << QStringLiteral("      ,i.valor_total_item")
          << QStringLiteral("      ,'BRL' moeda")
          << QStringLiteral("      ,n.numero_documento")
          << QStringLiteral("      ,n.data_faturamento")
          << QStringLiteral("      ,n.tipo_transacao")
          << QStringLiteral("      ,i.cfop")
          << QStringLiteral("      ,n.identificado_pdv")
          << QStringLiteral("      ,n.cnpj_cliente")
          << QStringLiteral("      ,n.razao_social")
          << QStringLiteral("      ,n.cep_dest")
          << QStringLiteral("      ,null classificacao_pdv")
          << QStringLiteral("      ,n.representante")
          << QStringLiteral("      ,null campo_livre1")
          << QStringLiteral("      ,null campo_iivre2")
          << QStringLiteral("  from %1 c").arg(kCompanyTable)
          << QStringLiteral("      ,") + d.derivedTable(items.join(QLatin1Char('\n')), QStringLiteral("i"))
          << QStringLiteral("      ,nota_periodo n")
          << QStringLiteral(" where n.ordem = i.ordem")
          << QStringLiteral(" order by i.ordem, i.numero_cod_barras, i.quantidade_vendida, i.valor_total_item, i.cfop");
    return lines;
}

QStringList clientes(const SqlDialect &d)
{
    // One row per note of the period with an item of an enabled product: the
    // grouping below makes one line of each client, address and postcode.
    const QStringList inner{
        QStringLiteral("select 'V' tipo_registro"),
        QStringLiteral("      ,telka.so_numero(t.cgc) cnpj_cliente"),
        QStringLiteral("      ,substr(t.razao_social,1,60) razao_social"),
        QStringLiteral("      ,substr(t.nome_fantazia,1,60) nome_fantasia"),
        QStringLiteral("      ,'BRA' pais"),
        QStringLiteral("      ,null regiao"),
        QStringLiteral("      ,t.uf estado"),
        QStringLiteral("      ,t.cidade"),
        QStringLiteral("      ,t.bairro"),
        QStringLiteral("      ,%1 endereco").arg(d.concat({QStringLiteral("t.endereco"), QStringLiteral("' '"), QStringLiteral("t.numero")})),
        QStringLiteral("      ,null grupo_rede"),
        QStringLiteral("      ,null classificacao_cliente"),
        QStringLiteral("      ,%1 representante").arg(representative(d)),
        QStringLiteral("      ,%1 data_cadastro").arg(d.dateToChar(QStringLiteral("t.data_cadastro"), QStringLiteral("YYYYMMDD"))),
        QStringLiteral("      ,telka.so_numero(nf.cep_dest) cep"),
        QStringLiteral("      ,substr(t.contato,1,60) contato"),
        QStringLiteral("      ,'A' status")};
    // A note of the period counts when one of its items is of an enabled
    // product. The test starts from the note: its items through the index on
    // the note, each item's product looked up among the enabled ones (a set
    // of the catalogue's size, hashed once per statement), so that the cost
    // follows the period's notes and not the years of items in the table.
    // Written as a join of the items with the enabled products, PostgreSQL
    // hashed every item ever sold (a short history) or scanned the enabled
    // products once per note (a long one). Oracle unnests both subqueries the
    // same way: a nested-loop semi-join from the period's notes by the index
    // on the note, and a hash semi-join against the temporary table that the
    // `materialize` hint makes of the enabled products.
    const QString withEnabledItem = QStringLiteral(
        "exists (select 1 from telka_nfe.item_nota inf"
        " where inf.id_nota_fiscal = nf.id_nota_fiscal and inf.codigo_produto in (select ph.codigo_produto from %1 ph))")
                                        .arg(kProductTable);
    QStringList lines = withClause({companyTable(d), productTable(d, false)});
    lines << QStringLiteral("select tipo_registro")
          << QStringLiteral("      ,cnpj_cliente")
          << QStringLiteral("      ,razao_social")
          << QStringLiteral("      ,nome_fantasia")
          << QStringLiteral("      ,pais")
          << QStringLiteral("      ,regiao")
          << QStringLiteral("      ,estado")
          << QStringLiteral("      ,cidade")
          << QStringLiteral("      ,bairro")
          << QStringLiteral("      ,replace(replace(endereco,';',''),':','') endereco")
          << QStringLiteral("      ,grupo_rede")
          << QStringLiteral("      ,classificacao_cliente")
          << QStringLiteral("      ,substr(max(%1),1,60) nome_representante").arg(d.binaryText(QStringLiteral("representante")))
          << QStringLiteral("      ,data_cadastro")
          << QStringLiteral("      ,cep")
          << QStringLiteral("      ,replace(replace(contato,';',''),':','') contato")
          << QStringLiteral("      ,status")
          << QStringLiteral("  from ") + d.derivedTable(periodNotes(d, inner, inner, withEnabledItem).join(QLatin1Char('\n')), QStringLiteral("x"))
          << QStringLiteral(" where exists (select 1 from %1)").arg(kCompanyTable)
          << QStringLiteral(" group by tipo_registro, cnpj_cliente, razao_social, nome_fantasia, pais, regiao, estado, cidade, bairro,")
          << QStringLiteral("          endereco, grupo_rede, classificacao_cliente, data_cadastro, cep, contato, status");
    // By name; clients of one name in an order of their own (the grouped
    // columns), so that the file is the same whatever plan or dialect produced it.
    QStringList order;
    for (const char *column : {"razao_social", "cnpj_cliente", "nome_fantasia", "estado", "cidade", "bairro", "endereco"})
        order << d.binaryText(QStringLiteral("x.") + QLatin1String(column));
    order << QStringLiteral("x.data_cadastro") << d.binaryText(QStringLiteral("x.cep")) << d.binaryText(QStringLiteral("x.contato"));
    lines << QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
    return lines;
}

QStringList historico()
{
    return {QStringLiteral("select * from %1 where 1 = 0").arg(QLatin1String(HostObjects::HistoryTable))};
}

} // namespace SellOutStatements
