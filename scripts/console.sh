#!/usr/bin/env bash
# Try the screens: builds the module, starts a private PostgreSQL instance
# with the demo data (company folders under export/), and lets the sample
# host open the console as the ERP would, on this machine's display, with
# the "Nova Exportação" button shown. The instance stops when the console closes.
#
#   scripts/console.sh [modal|modeless]
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"

MODE=${1:-modal}
[ "$MODE" = modal ] || [ "$MODE" = modeless ] || die "usage: scripts/console.sh [modal|modeless]"
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || die "no display: run it in a desktop session (or under xvfb-run with a VNC viewer)"

start_demo

log "the console ($MODE); close it to stop"
HOST_APP=()
[ "$MODE" = modeless ] && HOST_APP=(--qt-application widgets) # a Qt host runs its own event loop
LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL NEOGRID_MANUAL_RUN=1 "$ROOT/build/tools/neogrid-host" \
    --library "$ROOT/build/src/host/libneogrid_reridedi.so" \
    --server "postgresql://127.0.0.1:$PGPORT/telka" --user "$NEOGRID_TEST_USER" --default-company 1 \
    --console "$MODE" "${HOST_APP[@]}"
