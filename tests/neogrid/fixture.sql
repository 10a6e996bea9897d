-- A small host database for the sell-out files, period 01/03/2024 to 31/03/2024.
--   7   integration on: active and inactive products, stock 2.5 / negative / none,
--       sales (one cancelled, one of category O), a return, notes on and past the bounds,
--       a note with no enabled product (its client is in no file)
--   8   integration off, two rows of parameters
--   123 three-digit code; a client with notes to two postal codes, two notes with one
--       document number and billing date (another series)
--   9   no enabled product
-- Folders are set by the tests.

insert into telka.config_telka (id_config, nome_sistema, versao) values (1, 'TELKA', '1');

insert into telka_mat.fornecedor values (10, '12.345.678/0001-90', 'Fornecedor Dez S.A.', null);

insert into telka_fis.empresa (codigo_empresa, cgc, razao_social, nome_fantasia, uf, cidade, bairro, cep,
                               utiliza_integracao_neogrid, integracao_neogrid_caminho, integracao_neogrid_fornec) values
    (7, '07.000.000/0001-07', 'Empresa Sete Ltda', 'Sete', 'SP', 'São Paulo',
     'Bairro com um nome muito comprido que passa dos sessenta caracteres permitidos', '01000-000', 1, null, 10),
    (8, '08.000.000/0001-08', 'Empresa Oito Ltda', 'Oito', 'RJ', 'Niteroi', 'Icarai', '24220-000', 0, null, 10),
    (9, '09.000.000/0001-09', 'Empresa Nove Ltda', 'Nove', 'MG', 'Uberaba', 'Centro', '38000-000', 1, null, 10),
    (123, '12.300.000/0001-23', 'Empresa Cento e Vinte e Tres', 'CVT', 'SC', 'Joinville', 'Centro', '89200-000', 1, null, 10);

insert into telka_mat.familia values (1, 'Familia Um');
insert into telka_mat.unidade_medida values (1, 'PECA');
insert into telka_mat.material values
    (11, 1, '2023-05-06 07:08:09', 'A'),
    (12, 1, '2023-06-07 00:00:00', 'A'),
    (13, 1, '2023-07-08 00:00:00', 'A');
insert into telka_ven.produto values
    (1, 'PRD-1', 'Produto um; com ponto e virgula', 11, 1),
    (2, 'PRD-2', 'Produto dois Ω', 12, 1),
    (3, 'PRD-3', 'Produto tres', 13, 1),
    (4, 'PRD-4', 'Produto quatro, de nenhuma empresa', 13, 1);
insert into telka_ven.produto_ean values
    (1, 7, '13', '7890000000001'),
    (1, 8, '8', '00000001'),
    (2, 7, '8', '99999999'),
    (2, 7, '14', null);
insert into telka_ven.produto_neogrid values
    (1, 7, 1, 1), (2, 7, 2, 1), (3, 7, 3, 0),
    (4, 8, 1, 1),
    (5, 123, 3, 1);

insert into telka_ven.parametros values (7, 1), (8, 2), (8, 3), (123, 4);
insert into telka_mat.movimento_estoque values
    (11, 1, '2024-02-15 10:00:00', 2.5),
    (11, 1, '2024-03-01 08:00:00', 100),
    (12, 1, '2024-02-10 10:00:00', -3),
    (11, 2, '2024-01-01 00:00:00', 1),
    (11, 3, '2024-01-01 00:00:00', 2);

insert into telka_fin.representante values (9, 'Nove Representacoes'), (10, 'Dez Vendas');
insert into telka_fin.cliente values
    (501, 'J', '11.111.111/0001-11', 'Beta Comercio Ltda', 'Beta', 'SP', 'Campinas', 'Centro',
     'Rua A: loja; 1', '10', '2020-01-02 00:00:00', 'Ana; Compras: setor 2'),
    (502, 'F', '222.222.222-22', E'Alfa\nSil;va', null, 'SP', 'Santos', 'Gonzaga',
     'Av. B', null, '2021-02-03 00:00:00', null),
    (503, 'J', '33.333.333/0001-33', 'Gama Ltda', 'Gama', 'SC', 'Joinville', 'Centro',
     'Rua C', '3', '2022-03-04 00:00:00', 'Gil'),
    (504, 'J', '44.444.444/0001-44', 'Delta Ltda', 'Delta', 'SP', 'Campinas', 'Centro',
     'Rua D', '4', '2022-04-05 00:00:00', 'Duda');
insert into telka_ven.categoria_pedido values (1, 'V', 'Venda'), (2, 'O', 'Outras'), (3, 'X', 'Transferencia');
insert into telka_mat.categoria_nota_entrada values (1, 'Devolucao');
insert into telka_ven.pedido values
    (9001, 10, '2024-03-05 00:00:00'),
    (9002, 9, '2024-03-05 00:00:00'),
    (9003, 10, '2024-03-10 00:00:00'),
    (9004, 10, '2024-03-20 00:00:00');

insert into telka_nfe.nota_fiscal values
    (1, 7, '2024-03-01 00:00:00', 'A', 300, '13000-001'),
    (2, 7, '2024-03-04 10:00:00', 'C', 200, '13000-001'),
    (3, 7, '2024-03-31 23:00:00', 'A', 400, '13000-001'),
    (4, 7, '2024-02-29 23:59:59', 'A', 401, '13000-001'),
    (5, 7, '2024-03-15 09:00:00', 'A', 100, '04000-002'),
    (6, 7, '2024-03-20 09:00:00', 'A', 402, '04000-002'),
    (7, 7, '2024-03-25 09:00:00', 'A', 50, '13000-001'),
    (8, 7, '2024-03-26 09:00:00', 'A', 51, '13000-001'),
    (20, 8, '2024-03-12 09:00:00', 'A', 20, '20000-000'),
    (10, 123, '2024-03-10 09:00:00', 'A', 10, '05000-003'),
    (11, 123, '2024-03-11 09:00:00', 'A', 11, '06000-004'),
    (12, 123, '2024-03-10 08:00:00', 'A', 10, '05000-003');
insert into telka_nfe.item_nota values
    (1, 'PRD-1', 1.5, 10.999, 5102.5),
    (1, 'PRD-3', 2, 20, 5102),
    (2, 'PRD-2', 1, 5, 5102),
    (3, 'PRD-1', 9, 9, 5102),
    (4, 'PRD-1', 9, 9, 5102),
    (5, 'PRD-1', 2.0005, 30, 5949),
    (6, 'PRD-1', 9, 9, 5102),
    (7, 'PRD-1', 1, 10.999, 1202),
    (8, 'PRD-4', 1, 1, 5102),
    (20, 'PRD-1', 1, 1, 5102),
    (10, 'PRD-3', 1, 1, 5102),
    (11, 'PRD-3', 1, 2, 5102),
    (12, 'PRD-3', 3, 3, 5102),
    (12, 'PRD-3', 2, 2, 5102);
insert into telka_mat.nota_saida values
    (1, 501, 1, 9001),
    (2, 501, 1, 9002),
    (3, 501, 1, 9001),
    (4, 501, 1, 9001),
    (5, 502, 2, 9003),
    (6, 502, 3, 9004),
    (8, 504, 1, 9001),
    (20, 501, 1, 9001),
    (10, 503, 1, 9003),
    (11, 503, 1, 9003),
    (12, 503, 1, 9003);
insert into telka_mat.nota_entrada values (7, 501, 1, 7001);
insert into telka_ven.boletim_ocorrencia_dev values (1, 7001, 9001);
