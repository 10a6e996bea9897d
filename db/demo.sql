-- Demo data set for the NeoGrid stand-in: a few companies, products with and
-- without EAN codes, sales, a cancelled note and a return, representatives
-- and stock. Load after schema.sql:
--
--   psql -d DATABASE -f db/demo.sql
--
-- Companies:
--   1   integration on, supplier 10 (active entity)
--   2   integration off, enabled products
--   3   integration on, no supplier
--   5   no enabled products
--   123 integration on, code of three digits
-- Output folders are left empty; the demo script points them at its own folder.

\set ON_ERROR_STOP on
set client_min_messages = warning;

insert into telka.config_telka (id_config, nome_sistema, versao) values (1, 'TELKA ERP', '7.4');

insert into telka_ven.entidade (id_entidade, nome, ativa) values
    (100, 'Reridedi Industria S.A.', 1),
    (101, 'Fornecedor Antigo Ltda', 0);

insert into telka_mat.fornecedor (codigo_fornecedor, cgc, razao_social, id_entidade) values
    (10, '12.345.678/0001-90', 'Reridedi Industria S.A.', 100),
    (11, '98.765.432/0001-10', 'Fornecedor Antigo Ltda', 101),
    (12, '11.222.333/0001-44', 'Fornecedor Sem Entidade', null);

insert into telka_fis.empresa (codigo_empresa, cgc, razao_social, nome_fantasia, uf, cidade, bairro, cep,
                               utiliza_integracao_neogrid, integracao_neogrid_caminho, integracao_neogrid_fornec) values
    (1, '01.234.567/0001-89', 'Distribuidora Reridedi Ltda', 'Reridedi Distribuidora', 'SP', 'Sao Paulo', 'Bras', '03001-000', 1, null, 10),
    (2, '02.345.678/0001-70', 'Comercial Sul Distribuicao Ltda', 'Comercial Sul', 'RS', 'Porto Alegre', 'Centro Historico', '90010-000', 0, null, 10),
    (3, '03.456.789/0001-51', 'Atacado Sem Fornecedor Ltda', 'Atacado SF', 'MG', 'Belo Horizonte', 'Savassi', '30140-000', 1, null, null),
    (5, '05.678.901/0001-13', 'Empresa Sem Produtos Ltda', 'Sem Produtos', 'PR', 'Curitiba', 'Batel', '80420-000', null, null, null),
    (123, '12.300.000/0001-23', 'Filial Cento e Vinte e Tres Ltda', 'Filial 123', 'SC', 'Florianopolis', 'Centro', '88010-000', 1, null, 10);

insert into telka_mat.familia (codigo_familia, nome) values
    (1, 'Pneus de Passeio'),
    (2, 'Camaras de Ar');

insert into telka_mat.unidade_medida (codigo_unidade_medida, descricao) values
    (1, 'UNIDADE'),
    (2, 'CAIXA');

insert into telka_mat.material (codigo_material, codigo_familia, data_alteracao, situacao) values
    (1001, 1, '2026-01-15 10:30:00', 'A'),
    (1002, 1, '2026-02-20 00:00:00', 'A'),
    (1003, 2, '2026-03-05 08:00:00', 'A'),
    (1004, 2, '2026-04-10 00:00:00', 'A'),
    (1005, 1, '2026-05-01 00:00:00', 'B');

insert into telka_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida) values
    (1, 'PN-175-70R13', 'Pneu 175/70 R13 82T Linha Passeio', 1001, 1),
    (2, 'PN-185-65R15', 'Pneu 185/65 R15 88H Linha Passeio Premium com Tecnologia de Baixa Resistencia', 1002, 1),
    (3, 'CA-R13', 'Camara de Ar Aro 13', 1003, 2),
    (4, 'CA-R14', 'Camara de Ar Aro 14', 1004, 2),
    (5, 'PN-BLOQ', 'Pneu Bloqueado', 1005, 1);

insert into telka_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean) values
    (1, 1, '13', '7891234567895'),
    (2, 1, '14', '17891234567892'),
    (3, 1, '8', '12345670'),
    (1, 123, '13', '7891234567895');

insert into telka_ven.produto_neogrid (id_produto_neogrid, codigo_empresa, sequencial_produto, integracao_ativa) values
    (1, 1, 1, 1),
    (2, 1, 2, 1),
    (3, 1, 3, 0),
    (4, 2, 1, 1),
    (5, 3, 3, 1),
    (6, 123, 1, 1);
select setval('telka_ven.sq_produto_neogrid', 6) \g /dev/null

insert into telka_ven.parametros (codigo_empresa, almoxarifado_padrao) values
    (1, 1), (2, 2), (3, 3), (123, 4);

insert into telka_mat.movimento_estoque (codigo_material, codigo_almoxarifado, data_movimento, quantidade) values
    (1001, 1, '2026-11-01 09:00:00', 120),
    (1001, 1, '2026-12-01 09:00:00', -20.5),
    (1002, 1, '2026-11-10 09:00:00', 10),
    (1002, 1, '2026-12-02 09:00:00', -12),
    (1001, 2, '2026-11-01 09:00:00', 40),
    (1003, 3, '2026-11-01 09:00:00', 7.25),
    (1001, 4, '2026-11-01 09:00:00', 3);

insert into telka_fin.representante (codigo_representante, razao_social) values
    (9, 'Nove Representacoes'),
    (10, 'Dez Vendas e Representacoes'),
    (15, 'Quinze Comercial');

insert into telka_fin.cliente (codigo_cliente, tipo_pessoa, cgc, razao_social, nome_fantazia, uf, cidade, bairro,
                               endereco, numero, data_cadastro, contato) values
    (501, 'J', '44.555.666/0001-77', 'Auto Pecas Centro Ltda', 'Centro Pneus', 'SP', 'Sao Paulo', 'Se',
     'Rua Direita; Loja 2', '100', '2025-06-01 00:00:00', 'Joao: compras'),
    (502, 'F', '123.456.789-09', 'Maria Oliveira', null, 'SP', 'Campinas', 'Cambui',
     'Av. Norte Sul', '55', '2025-07-15 00:00:00', null),
    (503, 'J', '55.666.777/0001-88', 'Borracharia do Ze Ltda', 'Ze Pneus', 'RS', 'Porto Alegre', 'Menino Deus',
     'Rua Getulio Vargas', '10A', '2024-01-20 00:00:00', 'Ze');

insert into telka_ven.categoria_pedido (sequencial_categoria_pedido, operacao, descricao_categoria) values
    (1, 'V', 'Venda'),
    (2, 'B', 'Bonificacao'),
    (3, 'O', 'Outras saidas'),
    (4, 'X', 'Transferencia');

insert into telka_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao_categoria_entrada) values
    (1, 'Devolucao de venda');

insert into telka_ven.pedido (sequencial_pedido, codigo_representante, data_faturamento) values
    (9001, 10, '2026-12-01 00:00:00'),
    (9002, 9, '2026-12-02 00:00:00'),
    (9003, 15, '2026-12-03 00:00:00'),
    (9004, 10, '2026-12-04 00:00:00'),
    (9005, 10, '2026-12-05 00:00:00');

insert into telka_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, data_emissao, situacao, numero_documento, cep_dest) values
    (1, 1, '2026-12-01 10:00:00', 'A', 1001, '01001-000'),
    (2, 1, '2026-12-02 11:00:00', 'A', 1002, '01001-000'),
    (3, 1, '2026-12-03 12:00:00', 'C', 1003, '13025-000'),
    (4, 1, '2026-12-04 09:00:00', 'A', 1004, '13025-000'),
    (5, 1, '2026-12-06 15:00:00', 'A', 2001, '01001-000'),
    (6, 2, '2026-12-05 10:00:00', 'A', 3001, '90050-000');

insert into telka_nfe.item_nota (id_nota_fiscal, codigo_produto, quantidade, total_item, cfop) values
    (1, 'PN-175-70R13', 4, 1099.999, 5102),
    (1, 'CA-R13', 2, 45.5, 5102),
    (2, 'PN-185-65R15', 1.5, 300.126, 5102),
    (3, 'PN-175-70R13', 2, 550, 5102),
    (4, 'PN-175-70R13', 1, 275, 5910),
    (5, 'PN-175-70R13', 1, 274.99, 1202),
    (6, 'PN-175-70R13', 3, 810, 5102);

insert into telka_mat.nota_saida (id_nota_fiscal, codigo_cliente, sequencial_categoria_pedido, sequencial_pedido) values
    (1, 501, 1, 9001),
    (2, 501, 1, 9002),
    (3, 502, 1, 9003),
    (4, 502, 2, 9004),
    (6, 503, 1, 9005);

insert into telka_mat.nota_entrada (id_nota_fiscal, codigo_cliente, sequencial_categoria_entrada, sequencial_nota_entrada) values
    (5, 501, 1, 7001);

insert into telka_ven.boletim_ocorrencia_dev (sequencial_boletim, sequencial_nota_entrada, sequencial_pedido) values
    (1, 7001, 9001);
