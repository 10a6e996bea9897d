#!/usr/bin/env bash
# The generation run against the database's own floor. For synthetic data
# sets (one company of each size in SIZES, default 10,000, 100,000 and
# 1,000,000 sale items; and COMPANIES companies of COMPANY_ITEMS items each,
# default 30 × 50,000) it measures, as the median of RUNS runs (default 5;
# every run's figures also go to build-bench/floor/runs, to show the spread):
#   floor  the run's own statements (PostgreSQL dialect: each file's header,
#          detail and trailer) dumped back to back by psql with COPY to files;
#   before the same for the statements before their rewrite
#          (bench/statements-before-rewrite.sql), whose files must hold the
#          same lines (byte for byte, but for the order of the sales and
#          points-of-sale lines that tie on the old sort key);
#   run    the whole automatic run through neogrid-export (--jobs 1, and
#          --jobs 4 for the many-company set);
#   peak   the run's peak resident memory;
# and a one-company run of 10,000 items with 0 and HISTORY_ROWS history rows
# (default 200,000), which must cost the same.
# Each data set is also run once reading through QSqlQuery (NEOGRID_PG_READER=qt),
# which must write the same bytes.
# Prints one table; see bench/README.md.
#
#   bench/floor.sh
#   SIZES="10000 100000" COMPANIES=5 COMPANY_ITEMS=10000 RUNS=1 bench/floor.sh   # a quick look
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
source "$ROOT/bench/lib.sh"
SIZES=${SIZES-"10000 100000 1000000"} # empty: none
COMPANIES=${COMPANIES:-30}
COMPANY_ITEMS=${COMPANY_ITEMS:-50000}
RUNS=${RUNS:-5}
FROM=2026-11-01
TO=2026-11-30

bench_start floor
now() { date +%s.%N; }

# floor SCRIPT DB COMPANY...: seconds of psql dumping the companies' files one
# after the other into $WORK/SCRIPT-out
floor() {
    local script=$1 db=$2; shift 2
    local out="$WORK/$(basename "$script" .sql)-out"
    rm -rf "$out" && mkdir -p "$out"
    local start; start=$(now)
    for company in "$@"; do
        (cd "$out" && psql -q -X -v ON_ERROR_STOP=1 -d "$db" -v codigo_empresa="$company" \
            -v data_inicial="'$FROM'" -v data_final="'$TO'" -f "$script" >/dev/null)
    done
    echo "$(now) - $start" | bc
}

# same_files: the last company's files of both floors hold the same lines; the
# files whose order the old statements left open in ties are compared sorted
same_files() {
    local before="$WORK/statements-before-rewrite-out" after="$WORK/floor-out"
    for f in CADPROD CADSITE POSESTQ; do
        cmp -s "$before/$f.txt" "$after/$f.txt" || die "$f: the rewritten statements wrote other bytes"
    done
    for f in SELLOUT PDVS; do
        cmp -s <(sort "$before/$f.txt") <(sort "$after/$f.txt") || die "$f: the rewritten statements wrote other lines"
    done
    # the old sort keys (billing date and document; the client's name) in the same sequence
    cmp -s <(cut -f10,11 "$before/SELLOUT.txt") <(cut -f10,11 "$after/SELLOUT.txt") || die "SELLOUT: other order"
    cmp -s <(cut -f3 "$before/PDVS.txt") <(cut -f3 "$after/PDVS.txt") || die "PDVS: other order"
}

# run DB JOBS COMPANY(0: all): "seconds peak-KB lines" of neogrid-export
run() {
    local db=$1 jobs=$2 company=$3
    rm -rf "$WORK/out-$db" && mkdir -p "$WORK/out-$db"
    psql -q -X -v ON_ERROR_STOP=1 -d "$db" -v dir="$WORK/out-$db" >/dev/null <<'SQL'
update telka_fis.empresa set integracao_neogrid_caminho = :'dir' || '/' || codigo_empresa;
SQL
    psql -q -X -d "$db" -c "select codigo_empresa from telka_fis.empresa" -At | while read -r c; do mkdir -p "$WORK/out-$db/$c"; done
    LC_ALL=$USER_LOCALE /usr/bin/time -f '%e %M' -o "$WORK/time" "$ROOT/build-bench/tools/neogrid-export" --db "postgresql://127.0.0.1:$PGPORT/$db" \
        --user "$NEOGRID_TEST_USER" --company "$company" --from "$FROM" --to "$TO" --jobs "$jobs" >/dev/null
    echo "$(cat "$WORK/time") $(cat "$WORK/out-$db"/*/*.txt | wc -l)"
}

# same_readers DB JOBS COMPANY: a run that reads its rows through QSqlQuery
# instead of straight from libpq writes the same bytes (not timed)
same_readers() {
    local db=$1 jobs=$2 company=$3
    rm -rf "$WORK/libpq-$db" && cp -r "$WORK/out-$db" "$WORK/libpq-$db"
    export NEOGRID_PG_READER=qt
    run "$db" "$jobs" "$company" >/dev/null
    unset NEOGRID_PG_READER
    diff -r "$WORK/libpq-$db" "$WORK/out-$db" >/dev/null || die "$db: the two readers wrote different files"
}

# measure LABEL DB "JOBS..." COMPANY FLOOR-COMPANIES...: each of the RUNS
# rounds measures both floors and then a run with each JOBS value, so that
# the runs it compares share the machine's moment (its speed drifts by a
# fifth and more over minutes)
measure() {
    local label=$1 db=$2 jobslist=$3 company=$4; shift 4
    local befores=() floors=() lines=0 jobs t p l
    declare -A times peaks
    for _ in $(seq "$RUNS"); do
        befores+=("$(floor "$ROOT/bench/statements-before-rewrite.sql" "$db" "$@")")
        floors+=("$(floor "$WORK/floor.sql" "$db" "$@")")
        same_files
        for jobs in $jobslist; do
            read -r t p l < <(run "$db" "$jobs" "$company")
            times[$jobs]+="$t "; peaks[$jobs]+="$p "; lines=$l
            echo "$label jobs $jobs: before ${befores[-1]} floor ${floors[-1]} run $t peak-KB $p" >>"$WORK/runs"
        done
    done
    local b f
    b=$(printf '%s\n' "${befores[@]}" | median)
    f=$(printf '%s\n' "${floors[@]}" | median)
    for jobs in $jobslist; do
        same_readers "$db" "$jobs" "$company"
        t=$(printf '%s\n' ${times[$jobs]} | median)
        p=$(printf '%s\n' ${peaks[$jobs]} | median)
        printf '| %s | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.1f | %d |\n' "$label" "$jobs" "$b" "$f" "$(echo "$f / $b" | bc -l)" \
            "$t" "$(echo "$t / $f" | bc -l)" "$(echo "$p / 1024" | bc -l)" "$lines" >>"$WORK/table"
    done
    set -- $jobslist
    if [ $# -eq 2 ]; then # the second jobs value against the first, round by round
        local ratio
        ratio=$(paste -d' ' <(printf '%s\n' ${times[$1]}) <(printf '%s\n' ${times[$2]}) | awk '{print $2 / $1}' | median)
        printf -- "- %s: --jobs %s takes %.2f of the --jobs %s time (median of the rounds' ratios)\n" \
            "$label" "$2" "$ratio" "$1" >>"$WORK/ratios"
    fi
}

: >"$WORK/table"
: >"$WORK/runs"
: >"$WORK/ratios"
for size in $SIZES; do
    db="items_$size"
    log "data set: one company, $size sale items"
    load_database "$db"
    psql -q -X -v ON_ERROR_STOP=1 -v items="$size" -v empresa=900 -d "$db" -f "$ROOT/db/generate.sql" >/dev/null
    psql -q -X -d "$db" -c "vacuum analyze" >/dev/null
    measure "1 company × $size items" "$db" 1 900 900
done
if [ "$COMPANIES" -gt 0 ]; then
    db=companies
    log "data set: $COMPANIES companies × $COMPANY_ITEMS sale items"
    load_database "$db"
    codes=()
    for i in $(seq 1 "$COMPANIES"); do
        codes+=($((900 + i)))
        psql -q -X -v ON_ERROR_STOP=1 -v items="$COMPANY_ITEMS" -v empresa=$((900 + i)) -d "$db" -f "$ROOT/db/generate.sql" >/dev/null
    done
    psql -q -X -d "$db" -c "vacuum analyze" >/dev/null
    measure "$COMPANIES companies × $COMPANY_ITEMS items" "$db" "1 4" 0 "${codes[@]}"
fi

# The history row's append: a one-company run of 10,000 items with an empty
# history table and with HISTORY_ROWS rows in it (default 200,000).
HISTORY_ROWS=${HISTORY_ROWS:-200000}
: >"$WORK/history"
history_runs() {
    local rows=$1 times=() peaks=() t p
    for _ in $(seq "$RUNS"); do
        read -r t p _ < <(run history 1 900)
        times+=("$t"); peaks+=("$p")
    done
    t=$(printf '%s\n' "${times[@]}" | median)
    p=$(printf '%s\n' "${peaks[@]}" | median)
    printf '| %d | %.2f | %.1f |\n' "$rows" "$t" "$(echo "$p / 1024" | bc -l)" >>"$WORK/history"
}
if [ "$HISTORY_ROWS" -gt 0 ]; then
    log "history: one company of 10000 items, with 0 and $HISTORY_ROWS history rows"
    load_database history
    psql -q -X -v ON_ERROR_STOP=1 -v items=10000 -v empresa=900 -d history -f "$ROOT/db/generate.sql" >/dev/null
    psql -q -X -d history -c "vacuum analyze" >/dev/null
    history_runs 0
    psql -q -X -v ON_ERROR_STOP=1 -d history -v rows="$HISTORY_ROWS" >/dev/null <<'SQL'
insert into telka_ven.historico_neogrid
select nextval('telka_ven.sq_historico_neogrid'), timestamp '2020-01-01' + g * interval '10 minutes', 900,
       date '2020-01-01', date '2020-01-31', 1, '/srv/neogrid/900', 'Exportação concluída'
  from generate_series(1, :rows) g;
vacuum analyze telka_ven.historico_neogrid;
SQL
    history_runs "$HISTORY_ROWS"
fi

echo
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), medians of $RUNS runs"
echo
echo "| Data set | jobs | floor before s | floor s | floor/before | run s | run/floor | peak MB | lines written |"
echo "|---|---|---|---|---|---|---|---|---|"
cat "$WORK/table"
if [ -s "$WORK/ratios" ]; then
    echo
    cat "$WORK/ratios"
fi
if [ -s "$WORK/history" ]; then
    echo
    echo "| history rows before the run | run s | peak MB |"
    echo "|---|---|---|"
    cat "$WORK/history"
fi
