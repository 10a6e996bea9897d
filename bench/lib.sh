# What the benchmark scripts share. Sourced after scripts/lib/common.sh.

# bench_start NAME: packages, the release build in build-bench, a private
# PostgreSQL instance, and an empty WORK folder (build-bench/NAME) holding the
# run's statements as a psql script (floor.sql, the benchmark's floor)
bench_start() {
    ensure_packages time
    ensure_user_locale
    build "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release
    pg_start
    export NEOGRID_DRIVER=QPSQL LC_ALL=C.UTF-8 # the scripts' own numbers; the runs themselves in the users' locale
    WORK="$ROOT/build-bench/$1"
    rm -rf "$WORK" && mkdir -p "$WORK"
    "$ROOT/build-bench/tools/neogrid-statements" --dialect postgres --psql-floor . >"$WORK/floor.sql"
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
