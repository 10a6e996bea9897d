#!/usr/bin/env bash
# Every test, twice: a normal build, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, each against a private PostgreSQL instance with
# the stand-in schema. Fails on any failed test or sanitizer report.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"

ensure_packages
build "$ROOT/build"
build "$ROOT/build-asan" -DNEOGRID_SANITIZE=ON

pg_start
log "loading the stand-in schema into the test template"
load_database telka_template
export NEOGRID_TEST_TEMPLATE=telka_template
export QT_QPA_PLATFORM=offscreen

log "tests"
ctest --test-dir "$ROOT/build" --output-on-failure --timeout 600

log "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$ROOT/build-asan" --output-on-failure --timeout 1200
