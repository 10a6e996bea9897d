-- Synthetic data set of a given size for the benchmarks, on top of schema.sql
-- (and optionally demo.sql): one company with enabled products, clients,
-- orders, notes and `items` sale items spread evenly over `days` days from
-- `first_day` (default: the 30 days from 2026-11-01), `products` products
-- and `clients` clients (default 1,000 and 5,000).
--
--   psql -v items=1000000 -v empresa=900 -d DATABASE -f db/generate.sql
--   psql -v items=2920000 -v days=365 -v first_day=2025-12-01 -v products=5000 -d DATABASE -f db/generate.sql
--
-- A million items load in well under a minute on a small machine.

\set ON_ERROR_STOP on
set client_min_messages = warning;
\if :{?items}
\else
\set items 1000000
\endif
\if :{?empresa}
\else
\set empresa 900
\endif
\if :{?products}
\else
\set products 1000
\endif
\if :{?clients}
\else
\set clients 5000
\endif
\if :{?days}
\else
\set days 30
\endif
\if :{?first_day}
\else
\set first_day 2026-11-01
\endif
\set items_per_note 5

begin;

insert into telka_mat.fornecedor (codigo_fornecedor, cgc, razao_social, id_entidade)
values (90000 + :empresa, '90.000.000/0001-00', 'Fornecedor Sintetico S.A.', null)
on conflict do nothing;

insert into telka_fis.empresa (codigo_empresa, cgc, razao_social, nome_fantasia, uf, cidade, bairro, cep,
                               utiliza_integracao_neogrid, integracao_neogrid_caminho, integracao_neogrid_fornec)
values (:empresa, '90.900.900/0001-90', 'Empresa Sintetica ' || :empresa, 'Sintetica', 'SP', 'Sao Paulo',
        'Centro', '01000-000', 1, null, 90000 + :empresa);

insert into telka_ven.parametros (codigo_empresa, almoxarifado_padrao) values (:empresa, 900);

insert into telka_mat.unidade_medida (codigo_unidade_medida, descricao)
values (900, 'UNIDADE') on conflict do nothing;

insert into telka_mat.familia (codigo_familia, nome)
select 900000 + f, 'Familia sintetica ' || f from generate_series(1, 10) f
on conflict do nothing;

insert into telka_mat.material (codigo_material, codigo_familia, data_alteracao, situacao)
select 9000000 + :empresa * 10000 + p, 900000 + 1 + p % 10, timestamp '2026-01-01' + p * interval '1 hour', 'A'
  from generate_series(1, :products) p;

insert into telka_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)
select 9000000 + :empresa * 10000 + p, 'SYN-' || :empresa || '-' || p, 'Produto sintetico numero ' || p,
       9000000 + :empresa * 10000 + p, 900
  from generate_series(1, :products) p;

insert into telka_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
select 9000000 + :empresa * 10000 + p, :empresa, '13', lpad((7890000000000 + p)::text, 13, '0')
  from generate_series(1, :products) p
 where p % 3 <> 0;

insert into telka_ven.produto_neogrid (id_produto_neogrid, codigo_empresa, sequencial_produto, integracao_ativa)
select nextval('telka_ven.sq_produto_neogrid'), :empresa, 9000000 + :empresa * 10000 + p, case when p % 10 = 0 then 0 else 1 end
  from generate_series(1, :products) p;

insert into telka_mat.movimento_estoque (codigo_material, codigo_almoxarifado, data_movimento, quantidade)
select 9000000 + :empresa * 10000 + p, 900, timestamp '2026-10-01', (p % 50) - 5
  from generate_series(1, :products) p;

insert into telka_fin.representante (codigo_representante, razao_social)
select 900000 + r, 'Representante sintetico ' || r from generate_series(1, 20) r
on conflict do nothing;

insert into telka_fin.cliente (codigo_cliente, tipo_pessoa, cgc, razao_social, nome_fantazia, uf, cidade, bairro,
                               endereco, numero, data_cadastro, contato)
select 900000000 + :empresa * 100000 + c, case when c % 4 = 0 then 'F' else 'J' end,
       lpad(c::text, 14, '0'), 'Cliente sintetico ' || c, 'Fantasia ' || c, 'SP', 'Sao Paulo', 'Bairro ' || (c % 50),
       'Rua ' || c, (c % 900)::text, timestamp '2024-01-01' + c * interval '1 hour', 'Contato ' || c
  from generate_series(1, :clients) c;

insert into telka_ven.categoria_pedido (sequencial_categoria_pedido, operacao, descricao_categoria)
values (900, 'V', 'Venda sintetica') on conflict do nothing;

-- The notes of a day lie together, in the order of their numbers, as an
-- ERP writes them day after day (a day's notes spread over the whole table
-- would make every look-up of one day's rows a read of another page).
\set notes '((' :items '+' :items_per_note '- 1) /' :items_per_note ')'
create temporary table notes as
select n,
       900000000000 + :empresa::bigint * 10000000 + n as id,
       timestamp :'first_day' + ((n - 1)::bigint * :days / :notes) * interval '1 day' + (n % 600) * interval '1 minute' as emissao
  from generate_series(1, :notes) n;

insert into telka_ven.pedido (sequencial_pedido, codigo_representante, data_faturamento)
select id, 900000 + 1 + n % 20, date_trunc('day', emissao) from notes;

insert into telka_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, data_emissao, situacao, numero_documento, cep_dest)
select id, :empresa, emissao, case when n % 50 = 0 then 'C' else 'A' end, n, lpad((n % 99999)::text, 5, '0') || '-000'
  from notes;

insert into telka_mat.nota_saida (id_nota_fiscal, codigo_cliente, sequencial_categoria_pedido, sequencial_pedido)
select id, 900000000 + :empresa * 100000 + 1 + n % :clients, 900, id from notes;

insert into telka_nfe.item_nota (id_nota_fiscal, codigo_produto, quantidade, total_item, cfop)
select 900000000000 + :empresa::bigint * 10000000 + 1 + (i - 1) / :items_per_note,
       'SYN-' || :empresa || '-' || (1 + i % :products),
       1 + i % 7, round((10 + (i % 1000) * 1.337)::numeric, 3), 5102
  from generate_series(1, :items) i;

commit;
analyze;
