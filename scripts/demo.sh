#!/usr/bin/env bash
# The main job on the demo database: builds the module, starts a private
# PostgreSQL instance with the stand-in schema and the demo data, and lists
# the demo companies through the module's data layer.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"

ensure_packages
build "$ROOT/build"

pg_start
log "loading the stand-in schema and the demo data"
load_database telka "$ROOT/db/demo.sql"

export NEOGRID_DRIVER=QPSQL
"$ROOT/build/tools/neogrid-companies" --db "postgresql://127.0.0.1:$PGPORT/telka" --user "$NEOGRID_TEST_USER"
