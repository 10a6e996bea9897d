#!/usr/bin/env bash
# The main job on the demo database: builds the module, starts a private
# PostgreSQL instance with the stand-in schema and the demo data, points each
# demo company at a folder under export/, runs the automatic generation for
# every company with enabled products, and lists the files and history rows.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"

start_demo

export NEOGRID_DRIVER=QPSQL
log "generation run for every company, 01/12/2026 to 14/12/2026, under $USER_LOCALE"
status=0
LC_ALL=$USER_LOCALE "$ROOT/build/tools/neogrid-export" --db "postgresql://127.0.0.1:$PGPORT/telka" --user "$NEOGRID_TEST_USER" \
    --default-company 1 --from 2026-12-01 --to 2026-12-14 || status=$?

log "files written"
find "$EXPORT_DIR" -type f -newer "$ROOT/db/demo.sql" -printf '%10s  %p\n' | sort -k2
log "history rows written"
psql -X -d telka -c "select id_historico_neogrid id, codigo_empresa empresa, data_inicial::date, data_final::date,
                            automatico, caminho_arquivos, coalesce(mensagem_integracao, 'ok') resultado
                       from telka_ven.historico_neogrid order by 1"
exit $status
