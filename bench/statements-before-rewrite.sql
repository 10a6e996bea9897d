-- The run's statements before they were rewritten (PostgreSQL dialect), kept as
-- the benchmark's baseline: bench/floor.sh measures this floor beside the
-- floor of today's statements. Generated once by
-- `neogrid-statements --dialect postgres --psql-floor .`; run from the folder
-- that receives the files, with codigo_empresa, data_inicial and data_final set.
-- The period's final date is whole here too (notes up to its last second), as
-- in today's statements, so that the two differ only by the rewrite.
\set Data_inicial :data_inicial
\o ./CADPROD.txt
COPY (
select 'H' tipo_registro
      ,e.cgc cnpj_distribuidor
      ,to_char(CAST(clock_timestamp() AS date), 'YYYYMMDD') data_arquivo
  from telka_fis.empresa e
 where e.codigo_empresa = :codigo_empresa
   and e.utiliza_integracao_neogrid = 1
 order by e.codigo_empresa
) TO STDOUT;
COPY (
select 'V' tipo_registro
      ,f.cgc cnpj_fornecedor
      ,f.razao_social descricao_fornecedor
      ,p.codigo_produto codigo_interno
      ,substr(p.descricao,1,60) descricao_produto
      ,fa.codigo_familia codigo_grupo
      ,fa.nome descricao_grupo
      ,null codigo_familia
      ,null descricao_familia
      ,null codigo_subfamilia
      ,null descricao_subfamilia
      ,'E' tipo_codigo_barras
      ,coalesce((select ean.codigo_ean from telka_ven.produto_ean ean where ean.sequencial_produto = p.sequencial_produto and ean.codigo_empresa = e.codigo_empresa and ean.padrao in ('13','14') limit 1), p.codigo_produto) numero_cod_barras
      ,u.descricao tipo_unidade_venda
      ,'UN' unidade_produto
      ,1 * 1000 volume_embalagem
      ,case when pn.integracao_ativa = 1 then 'A' else 'I' end status_produto
      ,to_char(m.data_alteracao, 'YYYYMMDD') data_cadastro
  from telka_ven.produto_neogrid pn
      ,telka_fis.empresa e
      ,telka_ven.produto p
      ,telka_mat.material m
      ,telka_mat.familia fa
      ,telka_mat.unidade_medida u
      ,telka_mat.fornecedor f
 where pn.codigo_empresa = :codigo_empresa
   and e.codigo_empresa = pn.codigo_empresa
   and p.sequencial_produto = pn.sequencial_produto
   and m.codigo_material = p.codigo_material
   and fa.codigo_familia = m.codigo_familia
   and u.codigo_unidade_medida = p.codigo_unidade_medida
   and f.codigo_fornecedor = e.integracao_neogrid_fornec
) TO STDOUT;
COPY (
select 'E' registro
  from telka.config_telka
) TO STDOUT;
\o ./CADSITE.txt
COPY (
select 'H' tipo_registro
      ,e.cgc cnpj_distribuidor
      ,to_char(CAST(clock_timestamp() AS date), 'YYYYMMDD') data_arquivo
  from telka_fis.empresa e
 where e.codigo_empresa = :codigo_empresa
   and e.utiliza_integracao_neogrid = 1
 order by e.codigo_empresa
) TO STDOUT;
COPY (
select 'V' tipo_registro
      ,telka.so_numero(e.cgc) cnpj_empresa
      ,substr(e.razao_social,1,60) descricao_empresa
      ,e.uf
      ,substr(e.cidade,1,60) cidade
      ,substr(e.bairro,1,60) bairro
      ,telka.so_numero(e.cep) cep
      ,case when e.utiliza_integracao_neogrid = 1 then 'A' else 'I' end status
  from telka_fis.empresa e
 where e.codigo_empresa = :codigo_empresa
 order by e.codigo_empresa
) TO STDOUT;
COPY (
select 'E' registro
  from telka.config_telka
) TO STDOUT;
\o ./POSESTQ.txt
COPY (
select 'H' tipo_registro
      ,e.cgc cnpj_distribuidor
      ,to_char(CAST(:data_inicial AS date), 'YYYYMMDD') data_inicial
      ,to_char(CAST(:data_final AS date), 'YYYYMMDD') data_final
  from telka_fis.empresa e
 where e.codigo_empresa = :codigo_empresa
   and e.utiliza_integracao_neogrid = 1
 order by e.codigo_empresa
) TO STDOUT;
COPY (
select 'V' tipo_registro
      ,telka.so_numero(e.cgc) cnpj_empresa
      ,telka.so_numero(f.cgc) cnpj_fornecedor
      ,coalesce((select ean.codigo_ean from telka_ven.produto_ean ean where ean.sequencial_produto = p.sequencial_produto and ean.codigo_empresa = e.codigo_empresa and ean.padrao in ('13','14') limit 1), p.codigo_produto) numero_cod_barras
      ,null numero_lote
      ,null validade_lote
      ,case when telka_mat.estoque_atual_almoxarifado(p.codigo_material, pa.almoxarifado_padrao, (CAST(:Data_inicial AS date) - 1)) < 0 then 0 else telka_mat.estoque_atual_almoxarifado(p.codigo_material, pa.almoxarifado_padrao, (CAST(:Data_inicial AS date) - 1)) end * 1000 quantidade_estoque
      ,'H' tipo_estoque
      ,to_char(CAST(:data_inicial AS date), 'YYYYMMDD') data_estoque
  from telka_fis.empresa e
      ,telka_mat.fornecedor f
      ,telka_ven.parametros pa
      ,telka_ven.produto_neogrid pn
      ,telka_ven.produto p
 where e.codigo_empresa = :codigo_empresa
   and f.codigo_fornecedor = e.integracao_neogrid_fornec
   and pa.codigo_empresa = e.codigo_empresa
   and pn.codigo_empresa = e.codigo_empresa
   and p.sequencial_produto = pn.sequencial_produto
 order by e.codigo_empresa
) TO STDOUT;
COPY (
select 'E' registro
  from telka.config_telka
) TO STDOUT;
\o ./SELLOUT.txt
COPY (
select 'H' tipo_registro
      ,e.cgc cnpj_distribuidor
      ,to_char(CAST(:data_inicial AS date), 'YYYYMMDD') data_inicial
      ,to_char(CAST(:data_final AS date), 'YYYYMMDD') data_final
  from telka_fis.empresa e
 where e.codigo_empresa = :codigo_empresa
   and e.utiliza_integracao_neogrid = 1
 order by e.codigo_empresa
) TO STDOUT;
COPY (
select 'V' tipo_registro
      ,telka.so_numero(e.cgc) cnpj_empresa
      ,telka.so_numero(f.cgc) cnpj_fornecedor
      ,coalesce((select ean.codigo_ean from telka_ven.produto_ean ean where ean.sequencial_produto = p.sequencial_produto and ean.codigo_empresa = e.codigo_empresa and ean.padrao in ('13','14') limit 1), p.codigo_produto) numero_cod_barras
      ,null numero_lote
      ,null validade_lote
      ,inf.quantidade * 1000 quantidade_vendida
      ,trunc(inf.total_item,2)*100 valor_total_item
      ,'BRL' moeda
      ,nf.numero_documento
      ,to_char(pe.data_faturamento, 'YYYYMMDD') data_faturamento
      ,case when nf.situacao = 'C' then 'C' when cp.operacao = 'O' then 'T' else cp.operacao end tipo_transacao
      ,trunc(inf.cfop) cfop
      ,case when t.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv
      ,telka.so_numero(t.cgc) cnpj_cliente
      ,t.razao_social
      ,nf.cep_dest
      ,null classificacao_pdv
      ,substr(nullif(concat(r.codigo_representante, '-', r.razao_social), ''),1,60) representante
      ,null campo_livre1
      ,null campo_iivre2
  from telka_fis.empresa e
      ,telka_mat.fornecedor f
      ,telka_ven.parametros pa
      ,telka_ven.produto_neogrid pn
      ,telka_ven.produto p
      ,telka_nfe.nota_fiscal nf
      ,telka_nfe.item_nota inf
      ,telka_mat.nota_saida ns
      ,telka_fin.cliente t
      ,telka_ven.categoria_pedido cp
      ,telka_ven.pedido pe
      ,telka_fin.representante r
 where e.codigo_empresa = :codigo_empresa
   and f.codigo_fornecedor = e.integracao_neogrid_fornec
   and pa.codigo_empresa = e.codigo_empresa
   and pn.codigo_empresa = e.codigo_empresa
   and p.sequencial_produto = pn.sequencial_produto
   and nf.codigo_empresa = e.codigo_empresa
   and nf.data_emissao >= CAST(:data_inicial AS date)
   and nf.data_emissao < (CAST(:data_final AS date) + 1)
   and inf.id_nota_fiscal = nf.id_nota_fiscal
   and inf.codigo_produto = p.codigo_produto
   and nf.situacao in ('A','C')
   and ns.id_nota_fiscal = nf.id_nota_fiscal
   and t.codigo_cliente = ns.codigo_cliente
   and cp.sequencial_categoria_pedido = ns.sequencial_categoria_pedido
   and cp.operacao in ('V','B','O')
   and pe.sequencial_pedido = ns.sequencial_pedido
   and r.codigo_representante = pe.codigo_representante
 union all
select 'V' tipo_registro
      ,telka.so_numero(e.cgc) cnpj_empresa
      ,telka.so_numero(f.cgc) cnpj_fornecedor
      ,coalesce((select ean.codigo_ean from telka_ven.produto_ean ean where ean.sequencial_produto = p.sequencial_produto and ean.codigo_empresa = e.codigo_empresa and ean.padrao in ('13','14') limit 1), p.codigo_produto) numero_cod_barras
      ,null numero_lote
      ,null validade_lote
      ,inf.quantidade * 1000 quantidade_vendida
      ,trunc(inf.total_item,2)*100 valor_total_item
      ,'BRL' moeda
      ,nf.numero_documento
      ,to_char(nf.data_emissao, 'YYYYMMDD') data_faturamento
      ,'DV' tipo_transacao
      ,trunc(inf.cfop) cfop
      ,case when t.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv
      ,telka.so_numero(t.cgc) cnpj_cliente
      ,t.razao_social
      ,nf.cep_dest
      ,null classificacao_pdv
      ,substr(nullif(concat(r.codigo_representante, '-', r.razao_social), ''),1,60) representante
      ,null campo_livre1
      ,null campo_iivre2
  from telka_fis.empresa e
      ,telka_mat.fornecedor f
      ,telka_ven.parametros pa
      ,telka_ven.produto_neogrid pn
      ,telka_ven.produto p
      ,telka_nfe.nota_fiscal nf
      ,telka_nfe.item_nota inf
      ,telka_mat.nota_entrada ne
      ,telka_fin.cliente t
      ,telka_mat.categoria_nota_entrada cne
      ,telka_ven.boletim_ocorrencia_dev b
      ,telka_ven.pedido pe
      ,telka_fin.representante r
 where e.codigo_empresa = :codigo_empresa
   and f.codigo_fornecedor = e.integracao_neogrid_fornec
   and pa.codigo_empresa = e.codigo_empresa
   and pn.codigo_empresa = e.codigo_empresa
   and p.sequencial_produto = pn.sequencial_produto
   and nf.codigo_empresa = e.codigo_empresa
   and nf.data_emissao >= CAST(:data_inicial AS date)
   and nf.data_emissao < (CAST(:data_final AS date) + 1)
   and inf.id_nota_fiscal = nf.id_nota_fiscal
   and inf.codigo_produto = p.codigo_produto
   and nf.situacao = 'A'
   and ne.id_nota_fiscal = nf.id_nota_fiscal
   and t.codigo_cliente = ne.codigo_cliente
   and cne.sequencial_categoria_entrada = ne.sequencial_categoria_entrada
   and b.sequencial_nota_entrada = ne.sequencial_nota_entrada
   and pe.sequencial_pedido = b.sequencial_pedido
   and r.codigo_representante = pe.codigo_representante
 order by data_faturamento, numero_documento
) TO STDOUT;
COPY (
select 'E' registro
  from telka.config_telka
) TO STDOUT;
\o ./PDVS.txt
COPY (
select 'H' tipo_registro
      ,e.cgc cnpj_distribuidor
      ,to_char(CAST(clock_timestamp() AS date), 'YYYYMMDD') data_arquivo
  from telka_fis.empresa e
 where e.codigo_empresa = :codigo_empresa
   and e.utiliza_integracao_neogrid = 1
 order by e.codigo_empresa
) TO STDOUT;
COPY (
select tipo_registro
      ,cnpj_cliente
      ,razao_social
      ,nome_fantasia
      ,pais
      ,regiao
      ,estado
      ,cidade
      ,bairro
      ,replace(replace(endereco,';',''),':','') endereco
      ,grupo_rede
      ,classificacao_cliente
      ,substr(max((representante) COLLATE "C"),1,60) nome_representante
      ,data_cadastro
      ,cep
      ,replace(replace(contato,';',''),':','') contato
      ,status
  from (select 'V' tipo_registro
      ,telka.so_numero(t.cgc) cnpj_cliente
      ,substr(t.razao_social,1,60) razao_social
      ,substr(t.nome_fantazia,1,60) nome_fantasia
      ,'BRA' pais
      ,null regiao
      ,t.uf estado
      ,t.cidade
      ,t.bairro
      ,nullif(concat(t.endereco, ' ', t.numero), '') endereco
      ,null grupo_rede
      ,null classificacao_cliente
      ,nullif(concat(r.codigo_representante, '-', r.razao_social), '') representante
      ,to_char(t.data_cadastro, 'YYYYMMDD') data_cadastro
      ,telka.so_numero(nf.cep_dest) cep
      ,substr(t.contato,1,60) contato
      ,'A' status
  from telka_fis.empresa e
      ,telka_mat.fornecedor f
      ,telka_ven.parametros pa
      ,telka_ven.produto_neogrid pn
      ,telka_ven.produto p
      ,telka_nfe.nota_fiscal nf
      ,telka_nfe.item_nota inf
      ,telka_mat.nota_saida ns
      ,telka_fin.cliente t
      ,telka_ven.categoria_pedido cp
      ,telka_ven.pedido pe
      ,telka_fin.representante r
 where e.codigo_empresa = :codigo_empresa
   and f.codigo_fornecedor = e.integracao_neogrid_fornec
   and pa.codigo_empresa = e.codigo_empresa
   and pn.codigo_empresa = e.codigo_empresa
   and p.sequencial_produto = pn.sequencial_produto
   and nf.codigo_empresa = e.codigo_empresa
   and nf.data_emissao >= CAST(:data_inicial AS date)
   and nf.data_emissao < (CAST(:data_final AS date) + 1)
   and inf.id_nota_fiscal = nf.id_nota_fiscal
   and inf.codigo_produto = p.codigo_produto
   and nf.situacao in ('A','C')
   and ns.id_nota_fiscal = nf.id_nota_fiscal
   and t.codigo_cliente = ns.codigo_cliente
   and cp.sequencial_categoria_pedido = ns.sequencial_categoria_pedido
   and cp.operacao in ('V','B','O')
   and pe.sequencial_pedido = ns.sequencial_pedido
   and r.codigo_representante = pe.codigo_representante
 union all
select 'V' tipo_registro
      ,telka.so_numero(t.cgc) cnpj_cliente
      ,substr(t.razao_social,1,60) razao_social
      ,substr(t.nome_fantazia,1,60) nome_fantasia
      ,'BRA' pais
      ,null regiao
      ,t.uf estado
      ,t.cidade
      ,t.bairro
      ,nullif(concat(t.endereco, ' ', t.numero), '') endereco
      ,null grupo_rede
      ,null classificacao_cliente
      ,nullif(concat(r.codigo_representante, '-', r.razao_social), '') representante
      ,to_char(t.data_cadastro, 'YYYYMMDD') data_cadastro
      ,telka.so_numero(nf.cep_dest) cep
      ,substr(t.contato,1,60) contato
      ,'A' status
  from telka_fis.empresa e
      ,telka_mat.fornecedor f
      ,telka_ven.parametros pa
      ,telka_ven.produto_neogrid pn
      ,telka_ven.produto p
      ,telka_nfe.nota_fiscal nf
      ,telka_nfe.item_nota inf
      ,telka_mat.nota_entrada ne
      ,telka_fin.cliente t
      ,telka_mat.categoria_nota_entrada cne
      ,telka_ven.boletim_ocorrencia_dev b
      ,telka_ven.pedido pe
      ,telka_fin.representante r
 where e.codigo_empresa = :codigo_empresa
   and f.codigo_fornecedor = e.integracao_neogrid_fornec
   and pa.codigo_empresa = e.codigo_empresa
   and pn.codigo_empresa = e.codigo_empresa
   and p.sequencial_produto = pn.sequencial_produto
   and nf.codigo_empresa = e.codigo_empresa
   and nf.data_emissao >= CAST(:data_inicial AS date)
   and nf.data_emissao < (CAST(:data_final AS date) + 1)
   and inf.id_nota_fiscal = nf.id_nota_fiscal
   and inf.codigo_produto = p.codigo_produto
   and nf.situacao = 'A'
   and ne.id_nota_fiscal = nf.id_nota_fiscal
   and t.codigo_cliente = ne.codigo_cliente
   and cne.sequencial_categoria_entrada = ne.sequencial_categoria_entrada
   and b.sequencial_nota_entrada = ne.sequencial_nota_entrada
   and pe.sequencial_pedido = b.sequencial_pedido
   and r.codigo_representante = pe.codigo_representante) x
 group by tipo_registro, cnpj_cliente, razao_social, nome_fantasia, pais, regiao, estado, cidade, bairro,
          endereco, grupo_rede, classificacao_cliente, data_cadastro, cep, contato, status
 order by (razao_social) COLLATE "C"
) TO STDOUT;
COPY (
select 'E' registro
  from telka.config_telka
) TO STDOUT;
\o
