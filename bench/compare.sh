#!/usr/bin/env bash
# Two builds of neogrid-export in one series: the code at BEFORE (a git
# revision, built in a worktree under build-bench-before/) and the working
# tree (build-bench/), run in turn, RUNS rounds (default 5), on
#   month    the 1,000,000-item month of company 900 (ITEMS, period
#            01/11/2026 to 30/11/2026), one job;
#   nightly  the nightly run: one day (30/11/2026) of a month of history at
#            8,000 items a day for company 900 and 1,000 for four more
#            companies, every company with --jobs 4;
# each round checks that both builds wrote byte-identical files. Prints the
# median seconds and peak memory of each build and figure; every round goes
# to build-bench/compare/runs.
#
#   bench/compare.sh HEAD~3
#   ITEMS=100000 RUNS=1 bench/compare.sh HEAD~3     # a quick look
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
source "$ROOT/bench/lib.sh"
BEFORE=${1:?usage: bench/compare.sh REVISION}
ITEMS=${ITEMS:-1000000}
RUNS=${RUNS:-5}
DAY=2026-11-30

ensure_packages time
ensure_user_locale
# the tool alone, of each build
build_tool() { # SOURCE BUILD
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$2" --target neogrid-export --parallel "$(nproc)" >"$2/build-tool.log" 2>&1 ||
        { tail -40 "$2/build-tool.log" >&2; die "the build in $2 failed"; }
}
log "building the working tree"
build_tool "$ROOT" "$ROOT/build-bench"
BEFORE_SRC="$ROOT/build-bench-before/src"
rm -rf "$BEFORE_SRC"
git -C "$ROOT" worktree prune
git -C "$ROOT" worktree add --force --detach "$BEFORE_SRC" "$BEFORE" >/dev/null
trap 'git -C "$ROOT" worktree remove --force "$BEFORE_SRC"' EXIT
log "building $BEFORE"
build_tool "$BEFORE_SRC" "$ROOT/build-bench-before/build"
declare -A TOOL=([before]="$ROOT/build-bench-before/build/tools/neogrid-export" [after]="$ROOT/build-bench/tools/neogrid-export")

pg_start
trap 'git -C "$ROOT" worktree remove --force "$BEFORE_SRC"; pg_stop' EXIT
export NEOGRID_DRIVER=QPSQL LC_ALL=C.UTF-8 # the script's own numbers; the runs themselves in the users' locale
WORK="$ROOT/build-bench/compare"
rm -rf "$WORK" && mkdir -p "$WORK"

log "generating the month ($ITEMS items) and the nightly run's month of history"
load_database month
psql -q -X -v ON_ERROR_STOP=1 -v items="$ITEMS" -v empresa=900 -d month -f "$ROOT/db/generate.sql" >/dev/null
load_database nightly
for company in 900 901 902 903 904; do
    items=1000
    [ "$company" = 900 ] && items=8000
    psql -q -X -v ON_ERROR_STOP=1 -v items=$((items * 30)) -v days=30 -v first_day=2026-11-01 -v empresa="$company" \
        -d nightly -f "$ROOT/db/generate.sql" >/dev/null
done
for db in month nightly; do psql -q -X -d "$db" -c "vacuum analyze" >/dev/null; done

# run BUILD DB FROM JOBS: "seconds peak-KB" of one run into WORK/out-BUILD-DB
run() {
    local build=$1 db=$2 from=$3 jobs=$4 out="$WORK/out-$1-$2"
    rm -rf "$out" && mkdir -p "$out"
    psql -q -X -v ON_ERROR_STOP=1 -d "$db" -v dir="$out" >/dev/null <<'SQL'
update telka_fis.empresa set integracao_neogrid_caminho = :'dir' || '/' || codigo_empresa;
SQL
    for company in $(psql -X -At -d "$db" -c "select codigo_empresa from telka_fis.empresa"); do mkdir -p "$out/$company"; done
    psql -q -X -d "$db" -c "delete from telka_ven.historico_neogrid" >/dev/null
    LC_ALL=$USER_LOCALE /usr/bin/time -f '%e %M' -o "$WORK/time" "${TOOL[$build]}" \
        --db "postgresql://127.0.0.1:$PGPORT/$db" --user "$NEOGRID_TEST_USER" --from "$from" --to "$DAY" --jobs "$jobs" \
        >/dev/null || die "$build on $db failed"
    cat "$WORK/time"
}

declare -A SECONDS_OF PEAK_OF
for round in $(seq "$RUNS"); do
    for figure in month nightly; do
        from=2026-11-01 jobs=1
        [ "$figure" = nightly ] && from=$DAY jobs=4
        for build in before after; do
            read -r t p < <(run "$build" "$figure" "$from" "$jobs")
            SECONDS_OF[$build-$figure]+="$t "
            PEAK_OF[$build-$figure]+="$p "
            echo "round $round $figure $build: $t s, $p KB" >>"$WORK/runs"
        done
        diff -r "$WORK/out-before-$figure" "$WORK/out-after-$figure" >/dev/null ||
            die "round $round, $figure: the two builds wrote different files"
    done
done

echo "| figure | build | run s (median of $RUNS) | rounds s | peak MB |"
echo "|---|---|---|---|---|"
for figure in month nightly; do
    for build in before after; do
        t=$(tr ' ' '\n' <<<"${SECONDS_OF[$build-$figure]}" | grep . | median)
        p=$(tr ' ' '\n' <<<"${PEAK_OF[$build-$figure]}" | grep . | median)
        echo "| $figure | $build | $t | ${SECONDS_OF[$build-$figure]% } | $(awk -v k="$p" 'BEGIN {printf "%.1f", k / 1024}') |"
    done
done
echo "every round's files byte-identical between the builds"
