#!/usr/bin/env bash
# Benchmarks on a private PostgreSQL instance with the stand-in schema and a
# synthetic company of ITEMS sale items (default 1,000,000): the items read
# once streaming and once buffered, then the automatic generation run of the
# company's five files. Prints the figures of each.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
ITEMS=${1:-1000000}

PACKAGES+=(time)
ensure_packages
build "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release

pg_start
log "loading the stand-in schema and $ITEMS synthetic sale items"
load_database telka
psql -q -X -v ON_ERROR_STOP=1 -v items="$ITEMS" -v empresa=900 -d telka -f "$ROOT/db/generate.sql" >/dev/null

uri="postgresql://127.0.0.1:$PGPORT/telka"
log "streaming"
"$ROOT/build-bench/bench/bench_streaming" --db "$uri" --user "$NEOGRID_TEST_USER"
log "buffered, for comparison"
"$ROOT/build-bench/bench/bench_streaming" --db "$uri" --user "$NEOGRID_TEST_USER" --buffered

log "generation run of the synthetic company, 01/11/2026 to 30/11/2026"
out="$ROOT/build-bench/export-900"
rm -rf "$out" && mkdir -p "$out"
psql -q -X -v ON_ERROR_STOP=1 -d telka -v dir="$out" >/dev/null <<'SQL'
update telka_fis.empresa set integracao_neogrid_caminho = :'dir' where codigo_empresa = 900;
SQL
NEOGRID_DRIVER=QPSQL /usr/bin/time -f "time:            %e s\npeak memory:     %M KB" \
    "$ROOT/build-bench/tools/neogrid-export" --db "$uri" --user "$NEOGRID_TEST_USER" --company 900 \
    --from 2026-11-01 --to 2026-11-30 >/dev/null
ls -l "$out"
