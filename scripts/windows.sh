#!/usr/bin/env bash
# The module for Windows, where its users load it into the ERP.
#
#   scripts/windows.sh                        cross-build for i686 and x86_64 and run the Windows checks under Wine
#   scripts/windows.sh --arch x86_64          one architecture only
#   scripts/windows.sh --package DIR [--arch x86_64] [--calling-convention register]
#                                             the folder a user copies into the ERP's plug-in folder (32-bit by default;
#                                             register: for a Delphi ERP that declares the imports without stdcall;
#                                             also NEOGRID_CALLING_CONVENTION=register in the environment)
#
# Installs what it needs (MinGW-w64, Wine, Xvfb from Debian), takes Qt and
# libpq for Windows from the archives in ../shared/toolchains/ or builds them
# from Debian's sources (cached in ~/.cache/neogrid-windows), cross-builds the
# module, its loader, the tools and the suites, and runs them under Wine
# against a private PostgreSQL instance under pt_BR.UTF-8:
#   - the suites that are not Linux-only (tests/CMakeLists.txt says which are);
#   - the test host of the ERP's kind (tests/windows/test_host.c), from a
#     folder of its own, loading the package's neogrid_reridedi.dll, and
#     again with the checks' copy of the module, which throws a C++
#     exception in each entry from Windows;
#   - neogrid-export.exe: the five files byte-identical to the Linux tool's,
#     into a drive-letter folder, and a held-open earlier file reported with
#     nothing lost.
# 32-bit programs run natively where the kernel allows it, otherwise under
# qemu-i386's user-mode emulation (set up as root, removed afterwards); an
# architecture whose programs cannot run at all is built and checked
# statically only, and the script says so.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/common.sh"
source "$ROOT/scripts/lib/windows.sh"

archs=()
package=""
convention=${NEOGRID_CALLING_CONVENTION:-stdcall}
while [ $# -gt 0 ]; do
    case $1 in
        --arch) archs+=("${2:?--arch needs i686 or x86_64}"); shift 2 ;;
        --package) package=${2:?--package needs a folder}; shift 2 ;;
        --calling-convention) convention=${2:?--calling-convention needs stdcall or register}; shift 2 ;;
        *) die "unknown argument $1 (see the comment at the top of scripts/windows.sh)" ;;
    esac
done
for a in "${archs[@]}"; do [ "$a" = i686 ] || [ "$a" = x86_64 ] || die "--arch is i686 or x86_64, not $a"; done

ensure_packages
ensure_windows_packages
if [ -n "$package" ]; then
    [ ${#archs[@]} -gt 0 ] || archs=(i686)
    [ ${#archs[@]} -eq 1 ] || die "--package takes one --arch"
    ensure_windows_toolchain "${archs[0]}"
    windows_build "${archs[0]}"
    windows_package "${archs[0]}" "$package" "$convention"
    log "package for ${archs[0]} ($convention) in $package"
    exit 0
fi
[ ${#archs[@]} -gt 0 ] || archs=(i686 x86_64)

ensure_user_locale
ensure_locale hi_IN # a locale whose Windows ANSI code page under Wine is UTF-8
build "$ROOT/build" # the Linux tool, for the byte comparison
for arch in "${archs[@]}"; do
    ensure_windows_toolchain "$arch"
    windows_build "$arch"
    windows_static_checks "$arch"
done

pg_start
trap 'wine_stop; pg_stop; i386_emulation_stop' EXIT
for arch in "${archs[@]}"; do
    if [ "$arch" = i686 ]; then ensure_i386_emulation; fi
done
log "loading the stand-in schema into the test template and the demo database"
load_database telka_template
load_demo_database

not_run=()
for arch in "${archs[@]}"; do
    if windows_runnable "$arch"; then
        windows_checks "$arch"
    else
        not_run+=("$arch")
    fi
done
for arch in "${not_run[@]}"; do
    log "NOT RUN: the $arch programs: this machine cannot run them under Wine ($(win_runner "$arch") does not start: a 32-bit Wine needs the kernel's 32-bit user mode or, as root, qemu-i386's emulation). Built and checked statically only."
done
log "Windows checks passed for: ${archs[*]}${not_run[*]:+ (not run: ${not_run[*]})}"
