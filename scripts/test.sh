#!/usr/bin/env bash
# Every test against a private PostgreSQL instance with the stand-in schema:
# the normal build under the users' locale (pt_BR.UTF-8, decimal comma) and
# again under C.UTF-8, so that a dependence on the process locale fails in
# either direction; then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer under the users' locale; then the Windows
# build's checks under Wine (scripts/windows.sh) when Qt and libpq for
# Windows are at hand. Fails on any failed test or sanitizer report.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
source "$ROOT/scripts/lib/windows.sh"

ensure_packages
ensure_user_locale
ensure_grammar_check
build "$ROOT/build"
build "$ROOT/build-asan" -DNEOGRID_SANITIZE=ON

pg_start
log "loading the stand-in schema into the test template"
load_database telka_template
export NEOGRID_TEST_TEMPLATE=telka_template
export QT_QPA_PLATFORM=offscreen

log "tests under $USER_LOCALE"
LC_ALL=$USER_LOCALE ctest --test-dir "$ROOT/build" --output-on-failure --timeout 600
log "tests under C.UTF-8"
LC_ALL=C.UTF-8 ctest --test-dir "$ROOT/build" --output-on-failure --timeout 600

log "tests under AddressSanitizer and UndefinedBehaviorSanitizer, $USER_LOCALE"
LC_ALL=$USER_LOCALE ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$ROOT/build-asan" --output-on-failure --timeout 1200

log "fuzzing, a short run of each target"
NEOGRID_FUZZ_SEED=20261215 "$ROOT/scripts/fuzz.sh" 20

if windows_toolchains_at_hand; then
    log "the Windows build under Wine"
    "$ROOT/scripts/windows.sh"
else
    log "Windows checks NOT RUN: Qt and libpq for Windows are neither in $WIN_ARCHIVES nor in $WIN_CACHE (scripts/windows.sh builds them from Debian's sources)"
fi
