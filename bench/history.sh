#!/usr/bin/env bash
# The nightly run against the length of the history. For each length in
# MONTHS (default 1, 12 and 60 months, ending on DAY, default 30/11/2026) it
# generates a database at the same daily volume (DAILY_ITEMS sale items a day
# for company 900, default 8,000; COMPANIES more companies, default 4, of
# COMPANY_DAILY_ITEMS a day each, default 1,000; the same PRODUCTS and
# CLIENTS, default 5,000 each) and measures the run of that one day, as the
# median of RUNS rounds (default 5), the databases side by side in each round:
#   statements  each file's statements for company 900 (header, detail and
#               trailer), dumped by psql with COPY (`\timing`);
#   run         the automatic run of company 900 through neogrid-export;
#   jobs        the automatic run of every company with --jobs JOBS (default 4);
#   manual      the run of the period dialog (bench_manual_run: the data
#               module's run with the dialog's arguments) for company 900;
# with the ratio of each figure to the first length's. Every round's figures
# go to build-bench/history/runs, the plans of the sales and points-of-sale
# statements on each length to build-bench/history/plans-DB.txt. Prints one
# table; see bench/README.md.
#
#   bench/history.sh
#   MONTHS="1 12" DAILY_ITEMS=2000 COMPANIES=2 RUNS=1 bench/history.sh   # a quick look
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
source "$ROOT/bench/lib.sh"
MONTHS=${MONTHS:-"1 12 60"}
DAY=${DAY:-2026-11-30}
DAILY_ITEMS=${DAILY_ITEMS:-8000}
COMPANIES=${COMPANIES:-4}
COMPANY_DAILY_ITEMS=${COMPANY_DAILY_ITEMS:-1000}
PRODUCTS=${PRODUCTS:-5000}
CLIENTS=${CLIENTS:-5000}
JOBS=${JOBS:-4}
RUNS=${RUNS:-5}
FILES=(CADPROD CADSITE POSESTQ SELLOUT PDVS) # the order of the floor script

bench_start history

# generate DB MONTHS: the company of the one-company run and the others, each
# with its notes spread evenly over the months up to DAY
generate() {
    local db=$1 months=$2 first days
    first=$(date -d "$(date -d "$DAY + 1 day" +%F) - $months months" +%F)
    days=$((($(date -d "$DAY" +%s) - $(date -d "$first" +%s)) / 86400 + 1))
    load_database "$db"
    local company items
    for company in $(seq 900 $((900 + COMPANIES))); do
        items=$COMPANY_DAILY_ITEMS
        [ "$company" = 900 ] && items=$DAILY_ITEMS
        psql -q -X -v ON_ERROR_STOP=1 -v items=$((items * days)) -v days="$days" -v first_day="$first" \
            -v products="$PRODUCTS" -v clients="$CLIENTS" -v empresa="$company" -d "$db" -f "$ROOT/db/generate.sql" >/dev/null
    done
    psql -q -X -d "$db" -c "vacuum analyze" >/dev/null
    mkdir -p "$WORK/out-$db"
    psql -q -X -v ON_ERROR_STOP=1 -d "$db" -v dir="$WORK/out-$db" >/dev/null <<'SQL'
update telka_fis.empresa set integracao_neogrid_caminho = :'dir' || '/' || codigo_empresa;
SQL
    for company in $(seq 900 $((900 + COMPANIES))); do mkdir -p "$WORK/out-$db/$company"; done
    echo "$db: $months months from $first, $(psql -X -At -d "$db" -c "select count(*) from telka_nfe.item_nota") sale items" >>"$WORK/runs"
}

# statements DB: the milliseconds of each file's statements, in FILES order
statements() {
    local out="$WORK/floor-$1"
    rm -rf "$out" && mkdir -p "$out"
    (cd "$out" && { echo '\timing on'; cat "$WORK/floor.sql"; } |
        psql -q -X -v ON_ERROR_STOP=1 -d "$1" -v codigo_empresa=900 -v data_inicial="'$DAY'" -v data_final="'$DAY'") |
        sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' | awk '{sum += $1} NR % 3 == 0 {printf "%s ", sum; sum = 0} END {print ""}'
}

# timed DB COMMAND...: seconds of the command (its output to the void)
timed() {
    local db=$1; shift
    LC_ALL=$USER_LOCALE /usr/bin/time -f '%e' -o "$WORK/time" "$@" >/dev/null || die "$db: $* failed"
    cat "$WORK/time"
}

export_run() { # DB COMPANY JOBS
    timed "$1" "$ROOT/build-bench/tools/neogrid-export" --db "postgresql://127.0.0.1:$PGPORT/$1" --user "$NEOGRID_TEST_USER" \
        --company "$2" --from "$DAY" --to "$DAY" --jobs "$3"
}

manual_run() { # DB
    timed "$1" "$ROOT/build-bench/bench/bench_manual_run" --db "postgresql://127.0.0.1:$PGPORT/$1" --user "$NEOGRID_TEST_USER" \
        --company 900 --from "$DAY" --to "$DAY"
}

dbs=()
for months in $MONTHS; do
    log "data set: $months months of history ($(date +%T))"
    generate "history_$months" "$months"
    dbs+=("history_$months")
done

declare -A figures # "DB COLUMN" -> the rounds' figures
columns=("${FILES[@]}" run jobs manual)
for round in $(seq "$RUNS"); do
    log "round $round of $RUNS"
    for db in "${dbs[@]}"; do
        read -r -a ms < <(statements "$db")
        for i in "${!FILES[@]}"; do figures["$db ${FILES[$i]}"]+="$(echo "${ms[$i]} / 1000" | bc -l) "; done
        figures["$db run"]+="$(export_run "$db" 900 1) "
        figures["$db jobs"]+="$(export_run "$db" 0 "$JOBS") "
        figures["$db manual"]+="$(manual_run "$db") "
        echo "round $round $db: $(for c in "${columns[@]}"; do printf '%s %s ' "$c" "$(echo ${figures["$db $c"]} | awk '{print $NF}')"; done)" >>"$WORK/runs"
    done
done

# The plans of the two statements that read the notes' items, on each length.
for db in "${dbs[@]}"; do
    awk -v RS='\\\\o ' 'NR > 1 && /^[^\n]*(SELLOUT|PDVS)/' "$WORK/floor.sql" |
        awk '/^COPY \($/ {n++; if (n % 3 == 2) {keep = 1; print "EXPLAIN (ANALYZE, COSTS off)"; next}} keep && /^\) TO STDOUT;$/ {print ";"; keep = 0} keep' |
        psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v codigo_empresa=900 -v data_inicial="'$DAY'" -v data_final="'$DAY'" \
            -v Data_inicial="'$DAY'" >"$WORK/plans-$db.txt"
done

echo
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), the run of $DAY, medians of $RUNS rounds"
echo "company 900: $DAILY_ITEMS sale items a day; $COMPANIES more companies of $COMPANY_DAILY_ITEMS a day; $PRODUCTS products, $CLIENTS clients"
echo
# One row per figure, one column per length with its ratio to the first length's.
header="| figure |"
rule="|---|"
for db in "${dbs[@]}"; do
    header+=" ${db#history_} months s |"
    rule+="---|"
    [ "$db" = "${dbs[0]}" ] || { header+=" ×first |"; rule+="---|"; }
done
echo "$header"
echo "$rule"
for c in "${columns[@]}"; do
    row="| $c |"
    base=""
    for db in "${dbs[@]}"; do
        m=$(printf '%s\n' ${figures["$db $c"]} | median)
        row+=$(printf ' %.3f |' "$m")
        if [ -z "$base" ]; then base=$m; else row+=$(printf ' %.2f |' "$(echo "$m / $base" | bc -l)"); fi
    done
    echo "$row"
done
