# The Windows build: toolchains, the cross build, the package a user copies
# into the ERP's plug-in folder, and Wine to run it. Source it after common.sh.

WIN_CACHE=${NEOGRID_WINDOWS_CACHE:-$HOME/.cache/neogrid-windows}
WIN_ARCHIVES=${NEOGRID_WINDOWS_ARCHIVES:-$ROOT/../shared/toolchains}
WIN_QT_VERSION=qt6.4.2-libpq15

# Whether Qt and libpq for Windows are at hand for both architectures, as
# archives or already in the cache (building them takes an hour).
windows_toolchains_at_hand() {
    local arch
    for arch in i686 x86_64; do
        [ -f "$(win_toolchain_dir "$arch")/toolchain-$arch.cmake" ] && continue
        [ -f "$WIN_ARCHIVES/$WIN_QT_VERSION-$(win_triple "$arch").tar.xz" ] || return 1
    done
}

win_triple() { echo "$1-w64-mingw32"; }
win_toolchain_dir() { echo "$WIN_CACHE/$WIN_QT_VERSION-$(win_triple "$1")"; }

# The compilers and Wine from Debian (32-bit Wine needs the i386 architecture).
ensure_windows_packages() {
    local a packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix ninja-build qt6-base-dev-tools wine64 xvfb xauth qt6-translations-l10n
                      fpc fpc-source fp-utils)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        log "adding the i386 architecture (32-bit Wine)"
        dpkg --add-architecture i386
    fi
    packages+=(wine32:i386)
    ensure_packages "${packages[@]}"
}

# ensure_windows_toolchain ARCH: Qt and libpq for Windows, from the shared
# archive when there is one, else built from Debian's sources (about 25
# minutes); kept in the cache outside the checkout.
ensure_windows_toolchain() {
    local arch=$1 dir archive
    dir=$(win_toolchain_dir "$arch")
    [ -f "$dir/toolchain-$arch.cmake" ] && return 0
    mkdir -p "$WIN_CACHE"
    archive="$WIN_ARCHIVES/$WIN_QT_VERSION-$(win_triple "$arch").tar.xz"
    if [ -f "$archive" ]; then
        log "unpacking the $arch toolchain from ${archive#"$ROOT"/}"
        tar xJf "$archive" -C "$WIN_CACHE"
    else
        log "building the $arch toolchain from Debian's sources (about 25 minutes)"
        ARCH=$arch "$ROOT/scripts/lib/build-windows-toolchain.sh" "$dir" "$WIN_CACHE/work-$arch" >"$WIN_CACHE/build-$arch.log" 2>&1 \
            || { tail -30 "$WIN_CACHE/build-$arch.log" >&2; die "the $arch toolchain did not build"; }
    fi
}

# windows_build ARCH: the module, its loader, the tools and the suites in build-win-ARCH.
windows_build() {
    local arch=$1 dir qt
    dir="$ROOT/build-win-$arch"
    qt=$(win_toolchain_dir "$arch")
    log "cross-building for $arch in ${dir#"$ROOT"/}"
    mkdir -p "$dir"
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$qt/toolchain-$arch.cmake" -DCMAKE_PREFIX_PATH="$qt" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(win_runner "$arch")" >"$dir/configure.log" 2>&1 \
        || { tail -30 "$dir/configure.log" >&2; die "the $arch build did not configure"; }
    cmake --build "$dir" --parallel "$(nproc)" >"$dir/build.log" 2>&1 || { tail -60 "$dir/build.log" >&2; die "the $arch build failed (log: $dir/build.log)"; }
}

# windows_package ARCH DIR [stdcall|register]: the folder a user copies into
# the ERP's plug-in folder: the loader the ERP loads (its exports stdcall, or
# Delphi's register convention for 32-bit hosts that declare them so), the module, Qt, libpq, the MinGW runtime,
# the plugins, the command-line tool and its qt.conf, and the installation notes.
windows_package() {
    local arch=$1 out=$2 convention=${3:-stdcall} build qt f loader
    build="$ROOT/build-win-$arch"
    qt=$(win_toolchain_dir "$arch")
    loader="$build/src/host/neogrid_reridedi.dll"
    if [ "$convention" = register ]; then
        [ "$arch" = i686 ] || die "the register package is 32-bit only (--arch i686)"
        if ! grep -q '^NEOGRID_CALLING_CONVENTION:STRING=register$' "$build/CMakeCache.txt"; then
            loader="$build/src/host/register/neogrid_reridedi.dll"
        fi
    elif [ "$convention" != stdcall ]; then
        die "calling convention $convention: the packages are stdcall or register"
    fi
    rm -rf "$out"
    mkdir -p "$out/plugins/platforms" "$out/plugins/sqldrivers" "$out/plugins/styles"
    cp "$loader" "$build/src/host/neogrid_reridedi_qt.dll" "$build/tools/neogrid-export.exe" "$out/"
    for f in Qt6Core Qt6Gui Qt6Sql Qt6Widgets; do cp "$qt/bin/$f.dll" "$out/"; done
    cp "$qt/bin/libpq.dll" "$qt/bin/libstdc++-6.dll" "$qt/bin/libwinpthread-1.dll" "$out/"
    for f in libgcc_s_seh-1.dll libgcc_s_dw2-1.dll; do [ -f "$qt/bin/$f" ] && cp "$qt/bin/$f" "$out/"; done
    cp "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/platforms/qoffscreen.dll" "$out/plugins/platforms/"
    cp "$qt/plugins/sqldrivers/qsqlpsql.dll" "$out/plugins/sqldrivers/"
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$out/plugins/styles/"
    # Qt's own texts in Brazilian Portuguese, as the build put them beside the module.
    mkdir -p "$out/translations"
    cp "$build/src/host/translations/qtbase_pt_BR.qm" "$out/translations/"
    # The tool is a program of its own: Qt reads a qt.conf beside it.
    printf '[Paths]\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$out/qt.conf"
    sed 's/$/\r/' "$ROOT/docs/windows-package.md" >"$out/LEIA-ME.txt"
    # The Oracle driver is built on Oracle's ODPI-C, whose licence travels with it.
    sed 's/$/\r/' "$build/_deps/odpi-3.0.0/odpi/LICENSE.md" >"$out/LICENCA-ODPI-C.txt"
}

# The Wine runner of an architecture.
win_runner() {
    case $1 in
        x86_64) echo /usr/lib/wine/wine64 ;;
        i686) echo /usr/lib/wine/wine ;;
    esac
}

# ensure_i386_emulation: where the kernel runs no 32-bit programs (some
# virtual machines turn its 32-bit user mode off), a 32-bit Wine still runs
# under user-mode emulation of the 32-bit processor: Debian 13's static
# qemu-i386 10.0.13 (Debian 12's 7.2 is not enough for Wine), registered for
# 32-bit ELF programs while the script runs, and Wine's preloader (without it
# Wine cannot map its shared data under emulation). Needs root; where the
# kernel runs 32-bit programs itself nothing is done.
# See ../shared/toolchains/README.md.
QEMU_I386_SHA256=3378bb95493e33dc6cb215a8d89c4aeb58d12201b817413a4c0449ffa5abb443
BINFMT=/proc/sys/fs/binfmt_misc
WIN_EMULATION_REGISTERED=0
WIN_BINFMT_MOUNTED=0
ensure_i386_emulation() {
    windows_runnable i686 && return 0
    if [ "$(id -u)" -ne 0 ]; then
        log "32-bit programs need the kernel's 32-bit user mode or, as root, qemu-i386's emulation: not set up"
        return 0
    fi
    # What cannot be set up here leaves the 32-bit programs unrun, said loudly, rather than failing the checks.
    if ! (ensure_packages wine32-preloader:i386); then
        log "Wine's preloader (wine32-preloader:i386) could not be installed: 32-bit programs cannot be emulated"
        return 0
    fi
    local qemu="$WIN_CACHE/qemu-i386"
    mkdir -p "$WIN_CACHE"
    if [ ! -x "$qemu" ] || [ "$(sha256sum "$qemu" | cut -d' ' -f1)" != "$QEMU_I386_SHA256" ]; then
        if [ -f "$WIN_ARCHIVES/qemu-i386-10.0.13-static.xz" ]; then
            xz -dc "$WIN_ARCHIVES/qemu-i386-10.0.13-static.xz" >"$qemu.part"
        elif [ -x "$WIN_ARCHIVES/get-qemu-i386.sh" ]; then
            "$WIN_ARCHIVES/get-qemu-i386.sh" "$qemu.part" >/dev/null
        else
            log "no qemu-i386 in $WIN_ARCHIVES: 32-bit programs cannot be emulated here"
            return 0
        fi
        if [ "$(sha256sum "$qemu.part" | cut -d' ' -f1)" != "$QEMU_I386_SHA256" ]; then
            rm -f "$qemu.part"
            log "qemu-i386 has not the expected checksum: not used"
            return 0
        fi
        chmod 755 "$qemu.part" && mv "$qemu.part" "$qemu"
    fi
    if [ ! -e "$BINFMT/register" ]; then
        if ! mount -t binfmt_misc binfmt_misc "$BINFMT" 2>/dev/null; then
            log "binfmt_misc cannot be mounted here: 32-bit programs cannot be emulated"
            return 0
        fi
        WIN_BINFMT_MOUNTED=1
    fi
    if [ ! -e "$BINFMT/qemu-i386" ]; then
        # 32-bit x86 ELF executables and shared objects; F: the interpreter is opened now, valid in any folder.
        if ! printf ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:%s:F\n' \
            "$qemu" 2>/dev/null >"$BINFMT/register"; then
            log "qemu-i386 cannot be registered with binfmt_misc here: 32-bit programs cannot be emulated"
            return 0
        fi
        WIN_EMULATION_REGISTERED=1
    fi
    if ! windows_runnable i686; then
        log "32-bit Wine does not start under qemu-i386's emulation"
        return 0
    fi
    log "32-bit Windows programs run under Wine through qemu-i386's user-mode emulation (the kernel runs no 32-bit programs)"
}

# Removes what ensure_i386_emulation registered.
i386_emulation_stop() {
    if [ "$WIN_EMULATION_REGISTERED" = 1 ] && [ -e "$BINFMT/qemu-i386" ]; then
        echo -1 >"$BINFMT/qemu-i386" || true
    fi
    WIN_EMULATION_REGISTERED=0
    if [ "$WIN_BINFMT_MOUNTED" = 1 ]; then
        umount "$BINFMT" 2>/dev/null || true
        WIN_BINFMT_MOUNTED=0
    fi
}

# windows_runnable ARCH: whether this machine runs the architecture's programs
# under Wine (natively, or emulated once ensure_i386_emulation set it up).
windows_runnable() {
    local runner
    runner=$(win_runner "$1")
    [ -x "$runner" ] && "$runner" --version >/dev/null 2>&1
}

# wine_start ARCH: a Wine prefix of the project's (in the cache), the users'
# regional settings, and a virtual display for the screens.
WINE_XVFB_PID=""
wine_start() {
    local arch=$1
    export WINEPREFIX="$WIN_CACHE/wine-$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    [ "$arch" = x86_64 ] && export WINEARCH=win64 || export WINEARCH=win32
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        log "creating the Wine prefix ${WINEPREFIX}"
        "$(win_runner "$arch")" wineboot -i >/dev/null 2>&1 || true
        wineserver_wait
    fi
    if [ -z "$WINE_XVFB_PID" ]; then
        local display
        for display in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$display" ] || break; done
        Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        WINE_XVFB_PID=$!
        export DISPLAY=":$display"
        for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    fi
}

wineserver_wait() {
    local server
    for server in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
        [ -x "$server" ] && { "$server" -w || true; return 0; }
    done
}

wine_stop() {
    [ -n "${WINEPREFIX:-}" ] && for server in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
        [ -x "$server" ] && "$server" -k >/dev/null 2>&1 || true
    done
    [ -n "$WINE_XVFB_PID" ] && kill "$WINE_XVFB_PID" 2>/dev/null || true
    WINE_XVFB_PID=""
}

# wine_setenv NAME VALUE: a variable in the environment of the prefix's
# programs (removed when VALUE is empty).
wine_setenv() {
    local runner=/usr/lib/wine/wine64
    [ "$WINEARCH" = win32 ] && runner=/usr/lib/wine/wine
    if [ -n "$2" ]; then
        "$runner" reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1
    else
        "$runner" reg delete 'HKCU\Environment' /v "$1" /f >/dev/null 2>&1 || true
    fi
}

# A Linux path as Wine's drive Z: sees it, with backslashes.
wine_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# windows_static_checks ARCH: what objdump shows of the DLLs: the six
# exports by their plain names, the loader's system-only imports, and on
# 32-bit the stdcall callee popping its arguments.
windows_static_checks() {
    local arch=$1 build dump name
    build="$ROOT/build-win-$arch"
    local objdump="$(win_triple "$arch")-objdump"
    for dll in neogrid_reridedi.dll neogrid_reridedi_qt.dll; do
        dump=$("$objdump" -p "$build/src/host/$dll")
        for name in DBSyncXE SetEmpresa Ex_F_IntegracaoNeoGridReridedi LibExit NeoGridLastError NeoGridLastErrorW; do
            grep -qE "^\s+\[ *[0-9]+\] $name$" <<<"$dump" || die "$arch $dll does not export $name by its plain name"
        done
        grep -qE '^\s+\[ *[0-9]+\] [A-Za-z_]+@[0-9]+$' <<<"$dump" && die "$arch $dll exports a decorated name"
    done
    local imports
    imports=$("$objdump" -p "$build/src/host/neogrid_reridedi.dll" | sed -n 's/^\s*DLL Name: //p' | sort -u | tr '\n' ' ')
    [ "$imports" = "KERNEL32.dll msvcrt.dll " ] || die "$arch neogrid_reridedi.dll imports more than the system: $imports"
    # The Oracle client is loaded at run time by the module's driver, never imported.
    imports=$("$objdump" -p "$build/src/host/neogrid_reridedi_qt.dll" "$build/tools/neogrid-export.exe" | sed -n 's/^\s*DLL Name: //p')
    grep -qi '^oci\.dll$' <<<"$imports" && die "$arch: the module or the tool imports oci.dll"
    if [ "$arch" = i686 ]; then
        # stdcall: the callee pops its arguments (12 bytes for DBSyncXE, 8 for SetEmpresa and the show):
        # the module's exports, and the bodies of the loader's, whose stubs end in FreeLibrary.
        local want module_dump
        dump=$("$objdump" -d "$build/src/host/neogrid_reridedi.dll")
        module_dump=$("$objdump" -d "$build/src/host/neogrid_reridedi_qt.dll")
        for want in "DBSyncXE@12:0xc" "SetEmpresa@8:0x8" "Ex_F_IntegracaoNeoGridReridedi@8:0x8"; do
            awk -v f="<_neogrid_held_${want%%:*}>:" '$2 == f {on=1; next} on && /^$/ {exit} on' <<<"$dump" \
                | grep -qE "ret +\\\$${want##*:}\$" || die "$arch: the loader's ${want%%@*} does not pop its arguments (stdcall)"
            awk -v f="<_${want%%:*}>:" '$2 == f {on=1; next} on && /^$/ {exit} on' <<<"$dump" \
                | grep -qE "jmp +\*0x" || die "$arch: the loader's ${want%%@*} does not end in its jump to FreeLibrary"
            awk -v f="<_${want%%:*}>:" '$2 == f {on=1; next} on && /^$/ {exit} on' <<<"$module_dump" \
                | grep -qE "ret +\\\$${want##*:}\$" || die "$arch: the module's ${want%%@*} does not pop its arguments (stdcall)"
        done
    fi
    if [ "$arch" = i686 ]; then
        # The register loader: the same plain names and system imports; its
        # stubs hand EAX, EDX and ECX to the stdcall bodies (Pascal's Boolean
        # as DL alone) and SetEmpresa's Double stays on the stack, popped.
        local register_loader="$build/src/host/register/neogrid_reridedi.dll" stub
        dump=$("$objdump" -p "$register_loader")
        for name in DBSyncXE SetEmpresa Ex_F_IntegracaoNeoGridReridedi LibExit NeoGridLastError NeoGridLastErrorW; do
            grep -qE "^\s+\[ *[0-9]+\] $name$" <<<"$dump" || die "$arch: the register loader does not export $name by its plain name"
        done
        imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | sort -u | tr '\n' ' ')
        [ "$imports" = "KERNEL32.dll msvcrt.dll " ] || die "$arch: the register loader imports more than the system: $imports"
        dump=$("$objdump" -d "$register_loader")
        stub() { awk -v f="<_$1>:" '$2 == f {on=1; next} on && /^$/ {exit} on' <<<"$dump" | sed 's/.*\t//' | tr -s ' ' | tr '\n' ';'; }
        [[ "$(stub DBSyncXE@0)" == "push %ecx;push %edx;push %eax;call "* ]] \
            || die "$arch: the register DBSyncXE does not pass EAX, EDX, ECX to its body: $(stub DBSyncXE@0)"
        [[ "$(stub Ex_F_IntegracaoNeoGridReridedi@0)" == "movzbl %dl,%edx;push %edx;push %eax;call "* ]] \
            || die "$arch: the register Ex_F_IntegracaoNeoGridReridedi does not pass EAX and DL: $(stub Ex_F_IntegracaoNeoGridReridedi@0)"
        [[ "$(stub SetEmpresa@8)" == "push 0x8(%esp);push 0x8(%esp);call "* ]] \
            || die "$arch: the register SetEmpresa does not take its Double from the stack: $(stub SetEmpresa@8)"
        for stub in DBSyncXE@0 Ex_F_IntegracaoNeoGridReridedi@0 SetEmpresa@8 LibExit@0; do
            [[ "$(stub "$stub")" == *"jmp *0x"* ]] || die "$arch: the register ${stub%@*} does not end in its jump to FreeLibrary"
        done
        unset -f stub
    fi
    local convention=""
    [ "$arch" = i686 ] && convention="; stdcall, the callee pops its arguments; the register loader's stubs"
    log "$arch DLLs: the six exports by their plain names; the loader imports the system only; nothing imports oci.dll$convention"
}

# main_host_run ARCH HOST PACKAGE: the test host's whole script against the
# package; its manual run must write the first company's five files into a
# drive-letter folder and a history row of a manual success.
main_host_run() {
    local arch=$1 host=$2 package=$3 build runner
    build="$ROOT/build-win-$arch"
    runner=$(win_runner "$arch")
    local manual="$build/export-manual" before
    rm -rf "$manual" && mkdir -p "$manual"
    psql -q -X -v ON_ERROR_STOP=1 -d telka -v dir="$(wine_path "$manual")\\" >/dev/null \
        <<<"update telka_fis.empresa set integracao_neogrid_caminho = :'dir' where codigo_empresa = 1"
    before=$(psql -X -At -d telka -c "select count(*) from telka_ven.historico_neogrid where codigo_empresa = 1")
    # Qt's variables in the ERP's environment, left by another Qt program:
    # the module uses its own platform and plugins whatever they say.
    wine_setenv QT_QPA_PLATFORM bogus
    wine_setenv QT_QPA_PLATFORM_PLUGIN_PATH 'C:\nowhere'
    wine_setenv QT_PLUGIN_PATH 'C:\nowhere'
    local host_status=0
    (cd "$build/host" && env -u WINEPATH LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL \
        NEOGRID_MANUAL_RUN=1 timeout 300 "$runner" "$host" "$(wine_path "$package/neogrid_reridedi.dll")" \
        "postgresql://127.0.0.1:$PGPORT/telka" "$NEOGRID_TEST_USER" 3) || host_status=$?
    wine_setenv QT_QPA_PLATFORM ""
    wine_setenv QT_QPA_PLATFORM_PLUGIN_PATH ""
    wine_setenv QT_PLUGIN_PATH ""
    [ "$host_status" -eq 0 ] || die "$arch: the test host $host failed"
    [ "$(ls "$manual" | wc -l)" -eq 5 ] || die "$arch: the manual run did not write five files: $(ls "$manual")"
    local history
    history=$(psql -X -At -d telka -c "select automatico || ' ' || coalesce(mensagem_integracao, 'ok')
                                         from telka_ven.historico_neogrid where codigo_empresa = 1
                                        order by id_historico_neogrid desc limit 1")
    [ "$(psql -X -At -d telka -c "select count(*) from telka_ven.historico_neogrid where codigo_empresa = 1")" -eq $((before + 1)) ] \
        && [ "$history" = "0 ok" ] || die "$arch: the manual run's history row is not a manual success: $history"
    log "$arch: $host's manual run wrote the five files and its history row"
}

# windows_checks ARCH: the suites, the test host and the tool under Wine.
windows_checks() {
    local arch=$1 build qt runner
    build="$ROOT/build-win-$arch"
    qt=$(win_toolchain_dir "$arch")
    runner=$(win_runner "$arch")
    wine_start "$arch"

    log "$arch suites under Wine, $USER_LOCALE"
    # No role password left stored in the cached prefix by an interrupted run:
    # the suites' sessions take theirs from the environment.
    "$runner" reg delete 'HKLM\Software\NeoGrid Reridedi' /f >/dev/null 2>&1 || true
    # Windows has no Unix sockets: the suites' administrator comes over TCP, with a password of this run's.
    local admin_password
    admin_password=$(random_secret 24)
    psql -q -X -v ON_ERROR_STOP=1 -v pw="$admin_password" -d postgres >/dev/null <<'SQL'
set log_statement = 'none';
alter role neogrid_admin password :'pw';
SQL
    # Wine passes no QT_ variable from Linux: the prefix's environment holds them
    # for the suites (offscreen; Qt Test's report on stdout, not the debugger's).
    wine_setenv QT_QPA_PLATFORM offscreen
    wine_setenv QT_FORCE_STDERR_LOGGING 1
    # An Oracle client of the other bitness, for the driver's message about it.
    local other=x86_64
    [ "$arch" = x86_64 ] && other=i686
    echo 'int neogrid_other_bitness;' | "$(win_triple "$other")-gcc" -shared -x c - -o "$build/oci-$other.dll"
    # One of this bitness whose dependency is missing, for the message about a missing dependency.
    local gcc
    gcc="$(win_triple "$arch")-gcc"
    echo 'int neogrid_absent(void) { return 1; }' | "$gcc" -shared -x c - -o "$build/neogrid_absent.dll" \
        -Wl,--out-implib,"$build/libneogrid_absent.dll.a"
    echo 'int neogrid_absent(void); int neogrid_needs(void) { return neogrid_absent(); }' \
        | "$gcc" -shared -x c - -o "$build/oci-dependent.dll" -L"$build" -lneogrid_absent
    rm -f "$build/neogrid_absent.dll"
    # A drive letter mapped to a folder (as a mapped network drive is to its
    # share), for the check that one folder has one identity however reached.
    mkdir -p "$build/mapped-folder"
    ln -sfn "$build/mapped-folder" "$WINEPREFIX/dosdevices/n:"
    local status=0
    NEOGRID_MAPPED_DRIVE='N:\' NEOGRID_MAPPED_FOLDER="$(wine_path "$build/mapped-folder")" \
    LC_ALL=$USER_LOCALE NEOGRID_EXPECTED_REGION=pt-BR WINEPATH="$(wine_path "$qt/bin")" NEOGRID_TEST_TEMPLATE=telka_template \
    NEOGRID_OTHER_ARCH_OCI="$(wine_path "$build/oci-$other.dll")" NEOGRID_DEPENDENT_OCI="$(wine_path "$build/oci-dependent.dll")" \
    PGHOST=127.0.0.1 PGPASSWORD="$admin_password" \
        ctest --test-dir "$build" --output-on-failure --timeout 600 || status=$?
    wine_setenv QT_QPA_PLATFORM ""
    wine_setenv QT_FORCE_STDERR_LOGGING ""
    [ "$status" -eq 0 ] || die "$arch: suites failed under Wine"

    windows_package "$arch" "$build/package"
    rm -rf "$build/host" && mkdir -p "$build/host"
    cp "$build/tests/windows/neogrid-test-host.exe" "$build/tests/windows/neogrid-hold-file.exe" "$build/host/"

    log "$arch test host of the ERP's kind: loads the package's DLL from a folder of its own"
    main_host_run "$arch" neogrid-test-host.exe "$build/package"
    if [ "$arch" = i686 ]; then
        log "$arch register package (Delphi imports without stdcall), driven by the host declaring the exports regparm(3)"
        windows_package "$arch" "$build/package-register" register
        cp "$build/tests/windows/neogrid-test-host-register.exe" "$build/host/"
        main_host_run "$arch" neogrid-test-host-register.exe "$build/package-register"
    fi

    log "$arch test host: a loader whose module is missing reports it"
    rm -rf "$build/incomplete-package" && mkdir -p "$build/incomplete-package"
    cp "$build/package/neogrid_reridedi.dll" "$build/package/libpq.dll" "$build/incomplete-package/"
    (cd "$build/host" && env -u WINEPATH timeout 120 "$runner" neogrid-test-host.exe \
        "$(wine_path "$build/incomplete-package/neogrid_reridedi.dll")" --missing-module) \
        || die "$arch: the missing module was not reported as it should be"

    log "$arch test host: a package without Qt's platform plugin reports it, and the host goes on"
    rm -rf "$build/no-platform-package" && cp -r "$build/package" "$build/no-platform-package"
    rm -rf "$build/no-platform-package/plugins/platforms"
    (cd "$build/host" && env -u WINEPATH LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL \
        timeout 300 "$runner" neogrid-test-host.exe "$(wine_path "$build/no-platform-package/neogrid_reridedi.dll")" \
        "postgresql://127.0.0.1:$PGPORT/telka" "$NEOGRID_TEST_USER" 3 --no-platform-plugin) \
        || die "$arch: the missing platform plugin was not reported as it should be"

    log "$arch test host: FreeLibrary from the host's timer during a call; the library leaves once the call returns"
    (cd "$build/host" && env -u WINEPATH LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL \
        timeout 300 "$runner" neogrid-test-host.exe "$(wine_path "$build/package/neogrid_reridedi.dll")" \
        "postgresql://127.0.0.1:$PGPORT/telka" "$NEOGRID_TEST_USER" 3 --unload-during-call) \
        || die "$arch: a FreeLibrary during a call was not survived"

    # Wine gives a process whose Unix locale has no ANSI code page of its own
    # (Hindi) the code page 65001, as Windows does with "UTF-8 for worldwide
    # language support": the ERP's AnsiString parameter block is then UTF-8.
    log "$arch test host: an accented login in a UTF-8 parameter block (ANSI code page 65001)"
    local accented_password
    accented_password="senha-$(random_secret 12)-ção"
    psql -q -X -v ON_ERROR_STOP=1 -v pw="$accented_password" -d postgres >/dev/null <<'SQL'
set log_statement = 'none';
set client_min_messages = warning;
drop role if exists "neogrid_usuário";
create role "neogrid_usuário" login password :'pw';
SQL
    (cd "$build/host" && env -u WINEPATH LC_ALL=hi_IN.UTF-8 NEOGRID_DRIVER=QPSQL NEOGRID_PASSWORD="$accented_password" \
        timeout 300 "$runner" neogrid-test-host.exe "$(wine_path "$build/package/neogrid_reridedi.dll")" \
        "postgresql://127.0.0.1:$PGPORT/telka" "neogrid_usuário" 3 --ansi-login) \
        || die "$arch: the UTF-8 parameter block under the ANSI code page 65001 was not read as it should be"

    log "$arch test host: DLLs of the package's names already loaded from elsewhere are refused"
    local decoy
    rm -rf "$build/decoy" && mkdir -p "$build/decoy"
    for decoy in libstdc++-6.dll Qt6Core.dll; do
        echo 'int neogrid_decoy;' | "$gcc" -shared -x c - -o "$build/decoy/$decoy"
        (cd "$build/host" && env -u WINEPATH timeout 120 "$runner" neogrid-test-host.exe \
            "$(wine_path "$build/package/neogrid_reridedi.dll")" --decoy "$(wine_path "$build/decoy/$decoy")") \
            || die "$arch: a foreign $decoy loaded first was not refused as it should be"
    done

    log "$arch test host: a C++ exception thrown in each entry from Windows ends there"
    rm -rf "$build/faults-package" && cp -r "$build/package" "$build/faults-package"
    cp "$build/src/host/faults/neogrid_reridedi_qt.dll" "$build/faults-package/"
    (cd "$build/host" && env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL \
        timeout 300 "$runner" neogrid-test-host.exe "$(wine_path "$build/faults-package/neogrid_reridedi.dll")" \
        "postgresql://127.0.0.1:$PGPORT/telka" "$NEOGRID_TEST_USER" 3 --faults) \
        || die "$arch: an exception thrown in an entry from Windows was not contained"
    log "$arch test host: an exception, then std::terminate, inside Qt's own dispatch: the host goes on"
    local mode
    for mode in --uncatchable --uncatchable-in-call; do
        (cd "$build/host" && env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL \
            timeout 300 "$runner" neogrid-test-host.exe "$(wine_path "$build/faults-package/neogrid_reridedi.dll")" \
            "postgresql://127.0.0.1:$PGPORT/telka" "$NEOGRID_TEST_USER" 3 "$mode") \
            || die "$arch: a fault inside Qt's dispatch ($mode) was not contained"
    done

    log "$arch test host: the ORACLE driver through the client double, an oci.dll in the ERP's folder"
    cp "$build/oracle-double/oci.dll" "$build/host/"
    rm -f "$build/host/double.log"
    { cat "$ROOT/tests/windows/oracle-double-host.txt"
      printf '\nstatement SELECT SYSDATE "Data" FROM DUAL\ncolumn Data date\nrow %s\n' "$(date '+%Y-%m-%d %H:%M:%S')"
    } >"$build/host/double-script.txt"
    (cd "$build/host" && env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM LC_ALL=$USER_LOCALE NEOGRID_DRIVER=ORACLE \
        NEOGRID_OCI_DOUBLE_SCRIPT="$(wine_path "$build/host/double-script.txt")" \
        NEOGRID_OCI_DOUBLE_LOG="$(wine_path "$build/host/double.log")" \
        timeout 300 "$runner" neogrid-test-host.exe "$(wine_path "$build/package/neogrid_reridedi.dll")" erp.example/ORCL telka 1 \
        --oracle-double) || { cat "$build/host/double.log" >&2 || true; die "$arch: the test host through the Oracle client double failed"; }
    rm -f "$build/host/oci.dll"

    if [ "$arch" = x86_64 ]; then pascal_host_check; fi
    windows_tool_checks "$arch"
    wine_stop
}

# Free Pascal's runtime units for 64-bit Windows, built once from Debian's
# fpc-source (it leaves out the generated makefiles, hence fpcmake); a 32-bit
# Windows program would need an i386 cross compiler, which Debian's sources
# cannot build.
ensure_fpc_win64_units() {
    FPC_UNITS="$WIN_CACHE/fpc-rtl/rtl/units/x86_64-win64"
    [ -f "$FPC_UNITS/sysutils.ppu" ] && return 0
    log "building Free Pascal's units for 64-bit Windows (once)"
    local version src
    version=$(ls /usr/share/fpcsrc | sort -V | tail -1)
    src="$WIN_CACHE/fpc-rtl"
    rm -rf "$src" && mkdir -p "$WIN_CACHE" && cp -r "/usr/share/fpcsrc/$version" "$src"
    ( cd "$src/rtl" && fpcmake -Tall && (cd win64 && fpcmake -Tall) \
        && printf 'CPU_DEPS=\nCPU_UNITS=x86 ports cpu\nCPU_UNITS_DEFINED=1\n' >x86_64/makefile.cpu \
        && make all OS_TARGET=win64 CPU_TARGET=x86_64 FPC=/usr/bin/ppcx64 ) >"$WIN_CACHE/fpc-rtl.log" 2>&1 \
        || { tail -30 "$WIN_CACHE/fpc-rtl.log" >&2; die "Free Pascal's units for 64-bit Windows did not build"; }
}

# The Pascal declarations of docs/windows-package.md, compiled as they stand
# by Free Pascal in Delphi mode into a host that loads the package's DLL from
# its folder and reads a failed call's message through PAnsiChar and PWideChar.
pascal_host_check() {
    local build="$ROOT/build-win-x86_64" dir
    dir="$build/pascal-host"
    ensure_fpc_win64_units
    log "x86_64 Pascal host: the declarations given to the ERP's developers, compiled by Free Pascal in Delphi mode"
    rm -rf "$dir" && mkdir -p "$dir"
    # The indented code of the declarations' section, from its "type" to the text after it.
    awk '/^    type$/ { on = 1 } on && /^[^ ]/ { exit } on { sub(/^    /, ""); print }' "$ROOT/docs/windows-package.md" \
        >"$dir/neogrid_declarations.inc"
    grep -q 'function DescarregaModuloNeoGrid' "$dir/neogrid_declarations.inc" || die "no Pascal declarations found in docs/windows-package.md"
    ppcx64 -Twin64 -Mdelphi -Fu"$FPC_UNITS" -Fi"$dir" -FE"$dir" -o"$dir/neogrid-pascal-host.exe" \
        "$ROOT/tests/windows/pascal_host.pas" >"$dir/compile.log" 2>&1 \
        || { cat "$dir/compile.log" >&2; die "the Pascal declarations do not compile"; }
    (cd "$dir" && env -u WINEPATH LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL timeout 120 "$(win_runner x86_64)" neogrid-pascal-host.exe \
        "$(wine_path "$build/package")" "postgresql://127.0.0.1:1/telka") || die "x86_64: the Pascal host failed"
}

# The command-line tool under Wine: the Linux tool's bytes, drive-letter
# folders, and an earlier file held open by another program.
windows_tool_checks() {
    local arch=$1 build win linux period
    build="$ROOT/build-win-$arch"
    win="$build/export-windows"
    linux="$build/export-linux"
    period=(--company 3 --from 2026-12-01 --to 2026-12-14)
    rm -rf "$win" "$linux" && mkdir -p "$win" "$linux"
    set_company_folder() { psql -q -X -v ON_ERROR_STOP=1 -d telka -v dir="$1" >/dev/null \
        <<<"update telka_fis.empresa set integracao_neogrid_caminho = :'dir' where codigo_empresa = 3"; }
    run_windows_tool() { (cd "$build/host" && env -u WINEPATH -u QT_PLUGIN_PATH LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL \
        timeout 300 "$(win_runner "$arch")" "$(wine_path "$build/package/neogrid-export.exe")" \
        --db "postgresql://127.0.0.1:$PGPORT/telka" --user "$NEOGRID_TEST_USER" "${period[@]}" "$@"); }

    log "$arch neogrid-export.exe into a drive-letter folder with a trailing backslash"
    set_company_folder "$(wine_path "$win")\\"
    run_windows_tool || die "$arch: neogrid-export.exe failed"
    set_company_folder "$linux"
    LC_ALL=$USER_LOCALE NEOGRID_DRIVER=QPSQL "$ROOT/build/tools/neogrid-export" \
        --db "postgresql://127.0.0.1:$PGPORT/telka" --user "$NEOGRID_TEST_USER" "${period[@]}" >/dev/null \
        || die "the Linux tool failed"
    [ "$(ls "$win" | wc -l)" -eq 5 ] || die "$arch: neogrid-export.exe did not write five files: $(ls "$win")"
    diff -r "$win" "$linux" >/dev/null || die "$arch: the files of neogrid-export.exe differ from the Linux tool's"
    log "$arch: the five files are byte-identical to the Linux tool's"

    # The company's folder holds up to 255 characters: with the file's name
    # the path passes Windows' classic limit of 260.
    log "$arch neogrid-export.exe: files whose paths are longer than 260 characters"
    local long
    long="$build/export-long/$(printf 'pasta-de-exportacao-%.0s' {1..6})/$(printf 'arquivos-neogrid-%.0s' {1..12})"
    long=${long:0:$((250 - 2))} # "Z:" goes before it
    long=${long%-}
    rm -rf "$build/export-long" && mkdir -p "$long"
    set_company_folder "$(wine_path "$long")"
    run_windows_tool >/dev/null || die "$arch: neogrid-export.exe failed on a folder of $((${#long} + 2)) characters"
    diff -r "$long" "$linux" >/dev/null || die "$arch: the files in the long folder differ from the Linux tool's"
    log "$arch: the five files written into a folder of $((${#long} + 2)) characters (paths of $((${#long} + 2 + 28)))"

    log "$arch neogrid-export.exe over an earlier file held open by another program, folder without a trailing backslash"
    set_company_folder "$(wine_path "$win")"
    local held before after output status=0
    held=$(ls "$win" | grep SELLOUT)
    before=$(cd "$win" && sha256sum -- *)
    coproc HOLDER { cd "$build/host" && exec "$(win_runner "$arch")" neogrid-hold-file.exe "$(wine_path "$win/$held")" 120; }
    local line=""
    read -r -t 60 line <&"${HOLDER[0]}" || true
    [ "${line%$'\r'}" = held ] || die "$arch: the file could not be held open"
    # Wine's event log writes an entry's text as an error of its "eventlog" channel.
    local runlog="$build/export-runs.log"
    rm -f "$runlog"
    output=$(WINEDEBUG=-all,err+eventlog run_windows_tool --log "$(wine_path "$runlog")" 2>&1) || status=$?
    kill "$HOLDER_PID" 2>/dev/null || true
    wait "$HOLDER_PID" 2>/dev/null || true
    after=$(cd "$win" && sha256sum -- *)
    [ "$status" -eq 1 ] || die "$arch: a held-open earlier file did not fail the run (exit $status): $output"
    grep -q "$held" <<<"$output" || die "$arch: the error does not name the held file: $output"
    [ "$before" = "$after" ] || die "$arch: the files changed or a temporary file was left: $after"
    log "$arch: the held file was reported, nothing lost: $(grep -m1 "$held" <<<"$output")"

    # The failed run, kept where a scheduled run's readers look: one event
    # log entry from the source the run registered, and the --log file in
    # Windows-1252 with CR LF.
    # (Wine prints the first 300 characters or so of the text.)
    grep -q 'err:eventlog:ReportEventW .*neogrid-export terminou com c.*digo de sa.*da 1 .*empresa 3.*N.*o foi poss.*vel gravar o arquivo' \
        <<<"$output" || die "$arch: the failed run left no event log entry with the exit code and the company's error: $output"
    "$(win_runner "$arch")" reg query 'HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\NeoGrid Reridedi' /v EventMessageFile \
        2>/dev/null | grep -q 'neogrid-export.exe' || die "$arch: the event log source is not registered with the tool's messages"
    LC_ALL=C grep -q $'empresa 0*3\t.*'"$held"$'.*\r$' "$runlog" && LC_ALL=C grep -q $'fim da execu\xe7\xe3o: c\xf3digo de sa\xedda 1\r$' "$runlog" \
        || die "$arch: the --log file lacks the company's failure or the exit code in Windows-1252 and CR LF: $(cat -v "$runlog")"
    log "$arch: the failure is in the event log and in the --log file"

    # The role password stored for the machine by the installer, not in the
    # clear in the registry, is what a run without NEOGRID_ROLE_PASSWORD uses.
    log "$arch neogrid-export.exe --grava-senha-papel, then a run without NEOGRID_ROLE_PASSWORD"
    printf '%s\r\n' "$NEOGRID_ROLE_PASSWORD" | (cd "$build/host" && env -u WINEPATH "$(win_runner "$arch")" \
        "$(wine_path "$build/package/neogrid-export.exe")" --grava-senha-papel) >/dev/null || die "$arch: --grava-senha-papel failed"
    local stored secret_hex
    stored=$("$(win_runner "$arch")" reg query 'HKLM\Software\NeoGrid Reridedi' /v SenhaPapel 2>/dev/null | tr -d '\r')
    grep -q 'REG_BINARY' <<<"$stored" || die "$arch: no encrypted role password in the registry: $stored"
    secret_hex=$(printf '%s' "$NEOGRID_ROLE_PASSWORD" | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
    grep -qi "$secret_hex" <<<"$stored" && die "$arch: the role password lies in the clear in the registry"
    set_company_folder "$(wine_path "$win")"
    rm -f "$win"/*
    (unset NEOGRID_ROLE_PASSWORD; run_windows_tool >/dev/null) \
        || die "$arch: the run without NEOGRID_ROLE_PASSWORD did not use the stored role password"
    [ "$(ls "$win" | wc -l)" -eq 5 ] || die "$arch: the run with the stored role password wrote $(ls "$win" | wc -l) files"
    "$(win_runner "$arch")" reg delete 'HKLM\Software\NeoGrid Reridedi' /f >/dev/null 2>&1 || true
    log "$arch: the stored role password is encrypted and used"
}
