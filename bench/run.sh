#!/usr/bin/env bash
# Streaming benchmark: a private PostgreSQL instance with the stand-in schema
# and a synthetic company of ITEMS sale items (default 1,000,000), read once
# streaming and once buffered. Prints the figures of each run.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
ITEMS=${1:-1000000}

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
