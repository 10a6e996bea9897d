#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets of tests/fuzz with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, and runs
# each for SECONDS (default 30) from the seeds in tests/fuzz/seeds plus what
# earlier runs found (build-fuzz/corpus). A fault stops with the input that
# caused it (build-fuzz/crash-*): make it an ordinary test case.
#
# NEOGRID_FUZZ_SEED fixes libFuzzer's seed (the test command sets one, so a
# run in CI explores the same inputs as the same run here).
#
#   scripts/fuzz.sh [SECONDS]     # the test command runs 20 s each; a long run: scripts/fuzz.sh 1800
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"

SECONDS_EACH=${1:-30}
TARGETS=(parameterblock ansicodepage textforms statementrewriting)
ensure_packages clang libclang-rt-14-dev

log "building the fuzz targets in build-fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNEOGRID_FUZZ=ON -DNEOGRID_SANITIZE=ON >/dev/null
cmake --build "$ROOT/build-fuzz" --parallel "$(nproc)" --target "${TARGETS[@]/#/fuzz_}" >"$ROOT/build-fuzz/build.log" 2>&1 \
    || { tail -40 "$ROOT/build-fuzz/build.log" >&2; die "fuzz build failed"; }

rm -f "$ROOT"/build-fuzz/crash-* "$ROOT"/build-fuzz/timeout-* "$ROOT"/build-fuzz/oom-*
for target in "${TARGETS[@]}"; do
    corpus="$ROOT/build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    log "fuzz_$target for ${SECONDS_EACH}s"
    status=0
    (cd "$ROOT/build-fuzz" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        "./tests/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
        ${NEOGRID_FUZZ_SEED:+-seed="$NEOGRID_FUZZ_SEED"} "$corpus" "$ROOT/tests/fuzz/seeds/$target" >"$ROOT/build-fuzz/$target.log" 2>&1) || status=$?
    grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|crash-' "$ROOT/build-fuzz/$target.log" >&2 || true
    if [ "$status" != 0 ]; then
        # The failing input, so that a fault found on another machine can be replayed here.
        for crash in "$ROOT"/build-fuzz/crash-* "$ROOT"/build-fuzz/timeout-* "$ROOT"/build-fuzz/oom-*; do
            [ -f "$crash" ] && { echo "input $(basename "$crash") (base64): $(base64 -w0 "$crash")" >&2; }
        done
        die "fuzz_$target found a fault (build-fuzz/$target.log)"
    fi
done
