#!/usr/bin/env bash
# Pictures of the screens for the README: builds the module, starts a private
# PostgreSQL instance with the demo data, runs one automatic export so that
# the history has rows, starts a real X server (Xvfb) and lets
# neogrid-screenshots open the console through the module's export and save
# each screen under docs/screenshots/; then the console and the settings
# screen again on a 1024x768 display at 150 % ("-1024x768-150"), as they fit
# a small screen. Rerun it whenever a screen changes.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"

ensure_packages xvfb xauth fonts-dejavu-core
ensure_user_locale
build "$ROOT/build"

pg_start
log "loading the stand-in schema and the demo data"
load_database telka "$ROOT/db/demo.sql"
EXPORT_DIR=$(mktemp -d /tmp/neogrid-shots.XXXXXX)
psql -q -X -v ON_ERROR_STOP=1 -d telka -v dir="$EXPORT_DIR" >/dev/null <<'SQL'
update telka_fis.empresa set integracao_neogrid_caminho = :'dir';
SQL
export NEOGRID_DRIVER=QPSQL LC_ALL=$USER_LOCALE
# One run that fails (its folder is missing), so that the history shows a message, then one that succeeds.
run_company_1() { "$ROOT/build/tools/neogrid-export" --db "postgresql://127.0.0.1:$PGPORT/telka" --user "$NEOGRID_TEST_USER" \
    --company 1 --from 2026-12-01 --to 2026-12-14 >/dev/null || true; }
psql -q -X -v ON_ERROR_STOP=1 -d telka -v dir="$EXPORT_DIR/removida/empresa-1" >/dev/null \
    <<<"update telka_fis.empresa set integracao_neogrid_caminho = :'dir' where codigo_empresa = 1"
run_company_1
psql -q -X -v ON_ERROR_STOP=1 -d telka -v dir="$EXPORT_DIR" >/dev/null \
    <<<"update telka_fis.empresa set integracao_neogrid_caminho = :'dir' where codigo_empresa = 1"
run_company_1

log "screens under Xvfb"
XVFB_PID=""
SMALL_DIR=$(mktemp -d /tmp/neogrid-shots-small.XXXXXX)
stop_all() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$EXPORT_DIR" "$SMALL_DIR"; pg_stop; }
trap stop_all EXIT
Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
sleep 1
DISPLAY=:97 QT_QPA_PLATFORM=xcb NEOGRID_MANUAL_RUN=1 \
    "$ROOT/build/tools/neogrid-screenshots" --library "$ROOT/build/src/host/libneogrid_reridedi.so" \
    --server "postgresql://127.0.0.1:$PGPORT/telka" --user "$NEOGRID_TEST_USER" --company 1 --out "$ROOT/docs/screenshots"
kill "$XVFB_PID" 2>/dev/null
wait "$XVFB_PID" 2>/dev/null || true

log "the console and the settings screen on a 1024x768 display at 150 %"
Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
sleep 1
DISPLAY=:97 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.5 NEOGRID_MANUAL_RUN=1 \
    "$ROOT/build/tools/neogrid-screenshots" --library "$ROOT/build/src/host/libneogrid_reridedi.so" \
    --server "postgresql://127.0.0.1:$PGPORT/telka" --user "$NEOGRID_TEST_USER" --company 1 --out "$SMALL_DIR"
cp "$SMALL_DIR/console.png" "$ROOT/docs/screenshots/console-1024x768-150.png"
cp "$SMALL_DIR/settings-products.png" "$ROOT/docs/screenshots/settings-1024x768-150.png"
