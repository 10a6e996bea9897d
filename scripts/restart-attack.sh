#!/usr/bin/env bash
# The sub-second server restart, as an attacker would time it: N companies
# (default 1000) of a synthetic database, the tool run with --jobs J
# (default 1), and `pg_ctl -m immediate restart` once R history rows
# (default 150) are in. Prints how long the server was down, how many
# companies failed and how many history rows were written. Commits are made
# durable for the run's user (synchronous_commit) so that an immediate
# shutdown loses nothing the server had confirmed.
#
#   N=1000 J=4 R=150 scripts/restart-attack.sh
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
ensure_packages
build "$ROOT/build"
N=${N:-1000}; J=${J:-1}; R=${R:-150}
pg_start
load_database telka >/dev/null
psql -q -X -v ON_ERROR_STOP=1 -v items=200 -v products=20 -v clients=50 -v empresa=900 -d telka -f $ROOT/db/generate.sql >/dev/null
OUT=$(mktemp -d /tmp/attack.XXXXXX)
psql -q -X -v ON_ERROR_STOP=1 -d telka -v n=$N -v out="$OUT" >/dev/null <<'SQL'
insert into telka_fis.empresa (codigo_empresa, cgc, razao_social, nome_fantasia, uf, cidade, bairro, cep,
                               utiliza_integracao_neogrid, integracao_neogrid_caminho, integracao_neogrid_fornec)
select 1000 + g, cgc, razao_social || ' ' || g, nome_fantasia, uf, cidade, bairro, cep, 1, :'out' || '/' || (1000 + g), integracao_neogrid_fornec
  from telka_fis.empresa e, generate_series(0, :n - 1) g where e.codigo_empresa = 900;
insert into telka_ven.parametros (codigo_empresa, almoxarifado_padrao) select 1000 + g, 900 from generate_series(0, :n - 1) g;
insert into telka_ven.produto_neogrid (id_produto_neogrid, codigo_empresa, sequencial_produto, integracao_ativa)
select nextval('telka_ven.sq_produto_neogrid'), 1000 + g, p.sequencial_produto, 1
  from generate_series(0, :n - 1) g, telka_ven.produto_neogrid p where p.codigo_empresa = 900;
delete from telka_ven.produto_neogrid where codigo_empresa = 900;
SQL
psql -q -X -d telka -c "alter role $NEOGRID_TEST_USER set synchronous_commit = on" >/dev/null
for g in $(seq 1000 $((1000 + N - 1))); do mkdir -p "$OUT/$g"; done
rows() { psql -X -At -d telka -c "select count(*) from telka_ven.historico_neogrid"; }
LC_ALL=pt_BR.UTF-8 NEOGRID_DRIVER=QPSQL "$ROOT/build/tools/neogrid-export" --db "postgresql://127.0.0.1:$PGPORT/telka" \
    --user "$NEOGRID_TEST_USER" --jobs "$J" --from 2026-11-01 --to 2026-11-30 >"$OUT/report.txt" 2>"$OUT/err.txt" &
tool=$!
while [ "$(rows)" -lt "$R" ]; do sleep 0.05; done
start=$(date +%s.%N)
as_pg_owner "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate -w restart >/dev/null 2>&1
end=$(date +%s.%N)
status=0; wait $tool || status=$?
echo "restart took $(echo "$end - $start" | bc) s; tool exit $status"
echo "companies: $(grep -c '^empresa ' "$OUT/report.txt"); failed: $(grep '^empresa ' "$OUT/report.txt" | grep -vc $'\tok$')"
echo "history rows: $(rows) of $N (the report and the files: $OUT)"
grep -v '^  ' "$OUT/report.txt" | grep -v $'\tok$' | head -3
head -3 "$OUT/err.txt"
