-- Stand-in of the host ERP's database objects that the NeoGrid module uses,
-- for PostgreSQL 15. Loads into an empty database in one command, run by a
-- superuser (the role functions need to grant membership):
--
--   psql -v role_password=SECRET -d DATABASE -f db/schema.sql
--
-- Columns are declared as the host's Oracle schema declares them: NUMBER(p,s)
-- as numeric(p,s), DATE as timestamp(0), CLOB as text, codes as numeric(p,0).
-- Packaged routines (TELKA.PKG_TELKA.X) are functions named telka.pkg_telka_x;
-- procedures are functions returning void.

\set ON_ERROR_STOP on
\if :{?role_password}
\else
\echo 'db/schema.sql: give the role password: psql -v role_password=... -f db/schema.sql'
select 1 / 0 as role_password_missing;
\endif

set client_min_messages = warning;

create schema telka;
create schema telka_fis;
create schema telka_ven;
create schema telka_mat;
create schema telka_nfe;
create schema telka_fin;

-- The application role. Roles belong to the whole server, so a second
-- database of the same server reuses it.
do $$
begin
    if not exists (select from pg_roles where rolname = 'telka_user') then
        create role telka_user nologin;
    end if;
end $$;

------------------------------------------------------------------------------
-- Tables
------------------------------------------------------------------------------

create table telka.config_telka (
    id_config        numeric(4,0) primary key,
    nome_sistema     varchar(60),
    versao           varchar(20)
);

create table telka_ven.entidade (
    id_entidade      numeric(10,0) primary key,
    nome             varchar(100),
    ativa            numeric(1,0)
);

create table telka_mat.fornecedor (
    codigo_fornecedor numeric(8,0) primary key,
    cgc              varchar(18),
    razao_social     varchar(100),
    id_entidade      numeric(10,0)
);

create table telka_fis.empresa (
    codigo_empresa   numeric(4,0) primary key,
    cgc              varchar(18),
    razao_social     varchar(100) not null,
    nome_fantasia    varchar(100),
    uf               varchar(2),
    cidade           varchar(80),
    bairro           varchar(80),
    cep              varchar(10),
    utiliza_integracao_neogrid numeric(1,0),
    integracao_neogrid_caminho varchar(255),
    integracao_neogrid_fornec  numeric(8,0)
);

create table telka_mat.familia (
    codigo_familia   numeric(6,0) primary key,
    nome             varchar(60)
);

create table telka_mat.unidade_medida (
    codigo_unidade_medida numeric(4,0) primary key,
    descricao        varchar(30)
);

create table telka_mat.material (
    codigo_material  numeric(10,0) primary key,
    codigo_familia   numeric(6,0),
    data_alteracao   timestamp(0),
    situacao         varchar(1)
);

create table telka_ven.produto (
    sequencial_produto numeric(10,0) primary key,
    codigo_produto   varchar(20) not null,
    descricao        varchar(120),
    codigo_material  numeric(10,0),
    codigo_unidade_medida numeric(4,0)
);
create index produto_codigo on telka_ven.produto (codigo_produto);

create table telka_ven.produto_ean (
    sequencial_produto numeric(10,0) not null,
    codigo_empresa   numeric(4,0) not null,
    padrao           varchar(2),
    codigo_ean       varchar(14)
);
create index produto_ean_produto on telka_ven.produto_ean (sequencial_produto, codigo_empresa);

create table telka_ven.produto_neogrid (
    id_produto_neogrid numeric(10,0) primary key,
    codigo_empresa   numeric(4,0) not null,
    sequencial_produto numeric(10,0) not null,
    integracao_ativa numeric(1,0)
);
create index produto_neogrid_empresa on telka_ven.produto_neogrid (codigo_empresa);

create table telka_ven.historico_neogrid (
    id_historico_neogrid numeric(10,0) primary key,
    data_integracao  timestamp(0),
    codigo_empresa   numeric(4,0),
    data_inicial     timestamp(0),
    data_final       timestamp(0),
    automatico       numeric(1,0),
    caminho_arquivos varchar(255),
    mensagem_integracao text
);
create index historico_neogrid_empresa on telka_ven.historico_neogrid (codigo_empresa);

create table telka_ven.parametros (
    codigo_empresa   numeric(4,0) not null,
    almoxarifado_padrao numeric(6,0)
);

-- Stock movements, from which estoque_atual_almoxarifado sums the position.
create table telka_mat.movimento_estoque (
    codigo_material  numeric(10,0) not null,
    codigo_almoxarifado numeric(6,0) not null,
    data_movimento   timestamp(0) not null,
    quantidade       numeric(15,4) not null
);
create index movimento_estoque_material on telka_mat.movimento_estoque (codigo_material, codigo_almoxarifado);

create table telka_nfe.nota_fiscal (
    id_nota_fiscal   numeric(12,0) primary key,
    codigo_empresa   numeric(4,0) not null,
    data_emissao     timestamp(0),
    situacao         varchar(1),
    numero_documento numeric(9,0),
    cep_dest         varchar(10)
);
create index nota_fiscal_empresa_data on telka_nfe.nota_fiscal (codigo_empresa, data_emissao);

create table telka_nfe.item_nota (
    id_nota_fiscal   numeric(12,0) not null,
    codigo_produto   varchar(20),
    quantidade       numeric(15,4),
    total_item       numeric(15,4),
    cfop             numeric(6,2)
);
create index item_nota_nota on telka_nfe.item_nota (id_nota_fiscal);

create table telka_mat.nota_saida (
    id_nota_fiscal   numeric(12,0) primary key,
    codigo_cliente   numeric(10,0),
    sequencial_categoria_pedido numeric(6,0),
    sequencial_pedido numeric(12,0)
);

create table telka_mat.nota_entrada (
    id_nota_fiscal   numeric(12,0) primary key,
    codigo_cliente   numeric(10,0),
    sequencial_categoria_entrada numeric(6,0),
    sequencial_nota_entrada numeric(12,0)
);

create table telka_mat.categoria_nota_entrada (
    sequencial_categoria_entrada numeric(6,0) primary key,
    descricao_categoria_entrada varchar(60)
);

create table telka_ven.boletim_ocorrencia_dev (
    sequencial_boletim numeric(12,0) primary key,
    sequencial_nota_entrada numeric(12,0),
    sequencial_pedido numeric(12,0)
);

create table telka_ven.pedido (
    sequencial_pedido numeric(12,0) primary key,
    codigo_representante numeric(6,0),
    data_faturamento timestamp(0)
);

-- No column name of the client is a column of the order category: the
-- host's statements reach both through one alias.
create table telka_fin.cliente (
    codigo_cliente   numeric(10,0) primary key,
    tipo_pessoa      varchar(1),
    cgc              varchar(18),
    razao_social     varchar(100),
    nome_fantazia    varchar(100),
    uf               varchar(2),
    cidade           varchar(80),
    bairro           varchar(80),
    endereco         varchar(120),
    numero           varchar(10),
    data_cadastro    timestamp(0),
    contato          varchar(100)
);

create table telka_ven.categoria_pedido (
    sequencial_categoria_pedido numeric(6,0) primary key,
    operacao         varchar(1),
    descricao_categoria varchar(60)
);

create table telka_fin.representante (
    codigo_representante numeric(6,0) primary key,
    razao_social     varchar(100)
);

-- Who may do what: permission flags per login user (no row: all allowed)
-- and the companies a user is restricted to (no row: every company).
create table telka.usuario_permissao (
    usuario          varchar(63) primary key,
    no_insert        numeric(1,0),
    no_update        numeric(1,0),
    no_delete        numeric(1,0)
);

create table telka.usuario_empresa (
    usuario          varchar(63) not null,
    codigo_empresa   numeric(4,0) not null,
    primary key (usuario, codigo_empresa)
);

create sequence telka_ven.sq_historico_neogrid;
create sequence telka_ven.sq_produto_neogrid;

------------------------------------------------------------------------------
-- The password-protected role TELKA_USER.
-- A session enables it with telka.set_role(role, password), the one routine
-- a login user may use for it: the password is checked against a salted
-- hash (it is never stored), membership is granted just long enough for the
-- session to switch to the role and revoked within the same statement, so
-- that no login user can switch to the role without the password. A wrong
-- password is an answer, not an error: set_role returns the Oracle message
-- and the module raises it, so that no failing statement carrying the
-- password is written to the server log. The set-up waits at most 10 s for
-- another session's set-up.
------------------------------------------------------------------------------

create table telka.role_secret (
    role_name        varchar(30) primary key,
    salt             text not null,
    password_hash    text not null
);
revoke all on telka.role_secret from public;

-- The statement that carries the password is kept out of the server log.
set log_statement = 'none';
insert into telka.role_secret (role_name, salt, password_hash)
select 'TELKA_USER', s.salt, encode(sha256(convert_to(s.salt || :'role_password', 'UTF8')), 'hex')
  from (select md5(random()::text || clock_timestamp()::text) as salt) s;
reset log_statement;

-- Bound values stay out of the server log: the module binds the role
-- password (statements are still logged, their values are not).
do $$ begin
    execute format('alter database %I set log_parameter_max_length = 0', current_database());
    execute format('alter database %I set log_parameter_max_length_on_error = 0', current_database());
end $$;

-- Grants the membership after checking the password. Only telka.set_role
-- may call it: a membership granted from anywhere else would outlive the
-- statement. Returns the Oracle message of a refusal, or null.
create function telka.role_grant_checked(p_role text, p_password text) returns text
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
    v_secret telka.role_secret%rowtype;
    v_stack text;
begin
    get diagnostics v_stack = pg_context;
    if split_part(v_stack, E'\n', 2) not like 'PL/pgSQL function telka.set_role(text,text) line % at assignment' then
        raise exception 'telka.role_grant_checked may be called only by telka.set_role' using errcode = '42501';
    end if;
    -- One session at a time between the grant and the revoke; never for ever.
    perform set_config('lock_timeout', '10s', true);
    perform pg_advisory_xact_lock(hashtext('telka.set_role'));
    select * into v_secret from telka.role_secret where role_name = upper(p_role);
    if not found then
        return format('ORA-01924: role ''%s'' not granted or does not exist', upper(p_role));
    end if;
    if p_password is null
       or encode(sha256(convert_to(v_secret.salt || p_password, 'UTF8')), 'hex') <> v_secret.password_hash then
        return format('ORA-01979: missing or invalid password for role ''%s''', upper(p_role));
    end if;
    execute format('grant %I to %I', lower(p_role), session_user);
    return null;
end $$;

create function telka.role_revoke(p_role text) returns void
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
    execute format('revoke %I from %I', lower(p_role), session_user);
end $$;

-- Enables the role for the session; returns null when it did, else the refusal.
create function telka.set_role(p_role text, p_password text) returns text
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
    v_refusal text;
begin
    v_refusal := telka.role_grant_checked(p_role, p_password);
    if v_refusal is not null then
        return v_refusal;
    end if;
    perform set_config('role', lower(p_role), false);
    perform telka.role_revoke(p_role);
    return null;
end $$;

------------------------------------------------------------------------------
-- Session procedures and package functions
------------------------------------------------------------------------------

-- National-language parameters of the host: day-month-year input; output
-- stays ISO so that drivers read dates unambiguously.
create function telka.set_nls_parameters() returns void
language plpgsql as $$
begin
    perform set_config('datestyle', 'ISO, DMY', false);
    perform set_config('telka.nls_parameters', 'SET', false);
end $$;

-- The session's working company, kept in the database session.
create function telka.pkg_telka_set_empresa(p_empresa numeric) returns void
language plpgsql as $$
begin
    perform set_config('telka.empresa', coalesce(p_empresa::text, ''), false);
end $$;

create function telka.pkg_telka_get_empresa() returns numeric
language sql stable as $$
    select nullif(current_setting('telka.empresa', true), '')::numeric
$$;

create function telka.pkg_telka_get_no_insert() returns numeric
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
    select no_insert from telka.usuario_permissao where usuario = session_user
$$;

create function telka.pkg_telka_get_no_update() returns numeric
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
    select no_update from telka.usuario_permissao where usuario = session_user
$$;

create function telka.pkg_telka_get_no_delete() returns numeric
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
    select no_delete from telka.usuario_permissao where usuario = session_user
$$;

-- 1 when the session's user may see the company.
create function telka.permissao_empresa(p_codigo_empresa numeric) returns numeric
language sql stable security definer set search_path = pg_catalog, pg_temp as $$
    select case
             when not exists (select 1 from telka.usuario_empresa where usuario = session_user) then 1
             when exists (select 1 from telka.usuario_empresa
                           where usuario = session_user and codigo_empresa = p_codigo_empresa) then 1
             else 0
           end
$$;

-- The text with every character that is not a digit removed (NULL when none is left).
create function telka.so_numero(p_texto text) returns text
language sql immutable as $$
    select nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;

-- Stock of a material in a warehouse at the end of a day: the sum of its
-- movements up to that day; NULL when it never moved, negative when more
-- went out than came in.
create function telka_mat.estoque_atual_almoxarifado(p_material numeric, p_almoxarifado numeric, p_data timestamp)
returns numeric language sql stable as $$
    select sum(m.quantidade)
      from telka_mat.movimento_estoque m
     where m.codigo_material = p_material
       and m.codigo_almoxarifado = p_almoxarifado
       and m.data_movimento < date_trunc('day', p_data) + interval '1 day'
$$;

------------------------------------------------------------------------------
-- Privileges: everything the module needs comes with the role alone.
------------------------------------------------------------------------------

revoke execute on all functions in schema telka, telka_mat from public;
grant execute on function telka.set_role(text, text), telka.role_grant_checked(text, text),
                          telka.role_revoke(text) to public; -- role_grant_checked refuses other callers
grant usage on schema telka to public;

grant usage on schema telka, telka_fis, telka_ven, telka_mat, telka_nfe, telka_fin to telka_user;
grant select on all tables in schema telka_fis, telka_ven, telka_mat, telka_nfe, telka_fin to telka_user;
grant select on telka.config_telka to telka_user;
grant update (utiliza_integracao_neogrid, integracao_neogrid_caminho, integracao_neogrid_fornec)
      on telka_fis.empresa to telka_user;
grant insert, update, delete on telka_ven.produto_neogrid, telka_ven.historico_neogrid to telka_user;
grant usage, select on all sequences in schema telka_ven to telka_user;
grant execute on function telka.set_nls_parameters(), telka.pkg_telka_set_empresa(numeric),
                          telka.pkg_telka_get_empresa(), telka.pkg_telka_get_no_insert(),
                          telka.pkg_telka_get_no_update(), telka.pkg_telka_get_no_delete(),
                          telka.permissao_empresa(numeric), telka.so_numero(text),
                          telka_mat.estoque_atual_almoxarifado(numeric, numeric, timestamp) to telka_user;
