#!/usr/bin/env bash
# The Oracle path's own cost against the PostgreSQL path's, on one synthetic
# company of ITEMS sale items (default 1,000,000), period 01/11/2026 to
# 30/11/2026, as the median of RUNS rounds (default 3):
#   postgres  the automatic run through neogrid-export with QPSQL: the
#             process's processor time (user + system), libpq's share included;
#   oracle    the same run with the ORACLE driver through the client double
#             (tests/oracle/double) under the real ODPI-C, answering every
#             statement with the stand-in's rows for it: the process's
#             processor time less the double's own, which it measures on
#             its threads (reading its script, answering prepares, executes
#             and fetches, without the driver's callbacks) and logs at exit.
# Both runs must write the same files, byte for byte. Prints the figures per
# line written; see bench/README.md. The double proves the driver's contract
# and Oracle's formats, never what the SQL costs on an Oracle server: the
# server's side is not in these figures on either path.
#
#   bench/oracle.sh
#   ITEMS=100000 RUNS=1 bench/oracle.sh   # a quick look
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
source "$ROOT/bench/lib.sh"
ITEMS=${ITEMS:-1000000}
RUNS=${RUNS:-3}
FROM=2026-11-01
TO=2026-11-30

bench_start oracle
log "loading the stand-in schema and $ITEMS synthetic sale items"
load_database telka
psql -q -X -v ON_ERROR_STOP=1 -v items="$ITEMS" -v empresa=900 -d telka -f "$ROOT/db/generate.sql" >/dev/null
psql -q -X -d telka -c "vacuum analyze" >/dev/null
uri="postgresql://127.0.0.1:$PGPORT/telka"

folder() { # the company's folder for the next run
    mkdir -p "$1" && rm -f "$1"/*
    psql -q -X -v ON_ERROR_STOP=1 -d telka -v dir="$1" >/dev/null \
        <<<"update telka_fis.empresa set integracao_neogrid_caminho = :'dir' where codigo_empresa = 900"
}

# The double's script, from the stand-in, with the Oracle run's folder.
folder "$WORK/oracle"
log "writing the client double's script from the stand-in"
/usr/bin/time -f "%e" -o "$WORK/script-time" "$ROOT/build-bench/bench/bench_double_script" --db "$uri" \
    --user "$NEOGRID_TEST_USER" --company 900 --from "$FROM" --to "$TO" --out "$WORK/script.txt"
log "script: $(du -m "$WORK/script.txt" | cut -f1) MB in $(cat "$WORK/script-time") s"

# cpu FILE COMMAND...: the command's user + system processor time, wall time
# and peak memory (KB) into FILE; the figures in the C locale, the command
# under the environment it is given (env ...)
cpu() {
    local out=$1; shift
    /usr/bin/time -f "%U %S %e %M" -o "$out.time" "$@" >/dev/null || { cat "$out.time" >&2; die "the run failed: $*"; }
    awk '{printf "%.3f %.3f %d\n", $1 + $2, $3, $4}' "$out.time" >"$out"
}

: >"$WORK/runs"
for round in $(seq 1 "$RUNS"); do
    folder "$WORK/postgres"
    cpu "$WORK/pg-$round" env LC_ALL="$USER_LOCALE" NEOGRID_DRIVER=QPSQL "$ROOT/build-bench/tools/neogrid-export" \
        --db "$uri" --user "$NEOGRID_TEST_USER" --company 900 --from "$FROM" --to "$TO"
    folder "$WORK/oracle"
    rm -f "$WORK/calls.log"
    cpu "$WORK/ora-$round" env LC_ALL="$USER_LOCALE" NEOGRID_DRIVER=ORACLE ORACLE_HOME="$ROOT/build-bench/oracle-double" \
        NEOGRID_OCI_DOUBLE_SCRIPT="$WORK/script.txt" NEOGRID_OCI_DOUBLE_LOG="$WORK/calls.log" \
        "$ROOT/build-bench/tools/neogrid-export" --db erp.example/ORCL --user telka \
        --company 900 --from "$FROM" --to "$TO"
    grep -q '^unscripted' "$WORK/calls.log" && die "the double met a statement its script does not answer: $(grep -m1 '^unscripted' "$WORK/calls.log")"
    double=$(awk '/^double-cpu-ms /{ms = $2} END {printf "%.3f", ms / 1000}' "$WORK/calls.log")
    for f in "$WORK"/postgres/*; do
        cmp -s "$f" "$WORK/oracle/$(basename "$f")" || die "$(basename "$f") differs between the two runs"
    done
    lines=$(cat "$WORK"/postgres/* | wc -l)
    read -r pg pg_wall pg_peak <"$WORK/pg-$round"
    read -r ora ora_wall ora_peak <"$WORK/ora-$round"
    echo "$round $lines $pg $ora $double $pg_wall $ora_wall $pg_peak $ora_peak" | tee -a "$WORK/runs"
done

col() { cut -d' ' -f"$1" "$WORK/runs" | median; }
lines=$(col 2)
pg=$(col 3)
ora=$(col 4)
double=$(col 5)
module=$(awk -v a="$(awk '{print $4 - $5}' "$WORK/runs" | median)" 'BEGIN {printf "%.3f", a}')
us() { awk -v s="$1" -v n="$lines" 'BEGIN {printf "%.2f", s * 1e6 / n}'; }
echo
echo "| path | process CPU s | the double's own s | module CPU s | µs per line | peak MB |"
echo "|---|---|---|---|---|---|"
echo "| PostgreSQL (QPSQL, libpq included) | $pg | - | $pg | $(us "$pg") | $(awk -v k="$(col 8)" 'BEGIN {printf "%.1f", k / 1024}') |"
echo "| Oracle (ORACLE through the double) | $ora | $double | $module | $(us "$module") | $(awk -v k="$(col 9)" 'BEGIN {printf "%.1f", k / 1024}') (the double's script in memory included) |"
echo
echo "$lines lines written; files byte-identical on both paths in every round; Oracle module / PostgreSQL: $(awk -v a="$module" -v b="$pg" 'BEGIN {printf "%.2f", a / b}')"
