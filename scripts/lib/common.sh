# Shared steps of the project's scripts: Debian packages, the build, and a
# private PostgreSQL 15 instance that lives as long as the calling script.
# Source it; it expects ROOT (the checkout) to be set.

set -euo pipefail

PG_BIN=/usr/lib/postgresql/15/bin
PACKAGES=(cmake make g++ pkgconf qt6-base-dev libqt6sql6-psql libpq-dev postgresql-15 postgresql-client-15 libgl-dev locales xvfb xauth qt6-translations-l10n)
# The users' locale: Brazilian Portuguese, decimal comma.
USER_LOCALE=pt_BR.UTF-8

log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# Installs what is missing: as root with apt-get, otherwise through sudo
# when it needs no password; else says what to install.
ensure_packages() { # [extra packages...]
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing ${missing[*]}"
    local apt=(apt-get)
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
            apt=(sudo -n apt-get)
        else
            die "missing Debian packages: ${missing[*]} (install them as root: apt-get install ${missing[*]})"
        fi
    fi
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# ensure_locale NAME (as pt_BR): generates NAME.UTF-8 when the machine lacks
# it (root, or sudo without a password).
ensure_locale() {
    local name=$1
    locale -a 2>/dev/null | grep -qix "$name.utf8" && return 0
    log "generating the locale $name.UTF-8"
    local run=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
            run=(sudo -n)
        else
            die "the locale $name.UTF-8 is missing (as root: localedef -i $name -c -f UTF-8 $name.UTF-8)"
        fi
    fi
    "${run[@]}" localedef -i "$name" -c -f UTF-8 -A /usr/share/locale/locale.alias "$name.UTF-8" \
        || die "could not generate the locale $name.UTF-8"
}

# The users' locale: the tests and the demo run under it.
ensure_user_locale() { ensure_locale pt_BR; }

# The npm packages of the Oracle grammar check (Node.js from Debian when the machine has none).
ensure_grammar_check() {
    command -v node >/dev/null && command -v npm >/dev/null || ensure_packages nodejs npm
    log "npm packages of the Oracle grammar check"
    (cd "$ROOT/tests/oracle" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}

# build DIR [extra cmake arguments...]
build() {
    local dir=$1; shift
    log "building in ${dir#"$ROOT"/}"
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" >"$dir/build.log" 2>&1 || { tail -60 "$dir/build.log" >&2; die "build failed (log: $dir/build.log)"; }
}

free_port() {
    local port
    for _ in $(seq 1 200); do
        port=$((20000 + RANDOM % 20000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    die "no free TCP port found"
}

random_secret() { # LENGTH: upper-case letters and digits
    local s=""
    while [ ${#s} -lt "$1" ]; do
        s+=$(head -c 64 /dev/urandom | LC_ALL=C tr -dc 'A-Z0-9')
    done
    echo "${s:0:$1}"
}

# Runs a command as the instance's owner.
as_pg_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

PG_DIR=""
PG_STARTED=0

pg_stop() {
    if [ "$PG_STARTED" = 1 ]; then
        as_pg_owner "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
        PG_STARTED=0
    fi
    [ -n "$PG_DIR" ] && rm -rf "$PG_DIR"
    PG_DIR=""
}

# Starts a private instance in a folder of the checkout (or of /tmp when the
# unprivileged owner cannot reach the checkout), on loopback and a Unix
# socket, and exports how to reach it:
#   PGHOST (socket folder) PGPORT PGUSER (superuser, trusted on the socket)
#   NEOGRID_TEST_PORT NEOGRID_TEST_USER NEOGRID_PASSWORD NEOGRID_ROLE_PASSWORD
# The instance is stopped when the calling script exits, also after a failure or Ctrl-C.
pg_start() {
    trap 'pg_stop' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    mkdir -p "$ROOT/.pg"
    PG_DIR=$(mktemp -d "$ROOT/.pg/run.XXXXXX")
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$PG_DIR"
        if ! runuser -u postgres -- test -w "$PG_DIR"; then
            rm -rf "$PG_DIR"
            PG_DIR=$(mktemp -d /tmp/neogrid-pg.XXXXXX)
            chown postgres: "$PG_DIR"
        fi
    fi
    local port
    port=$(free_port)
    log "starting PostgreSQL 15 on 127.0.0.1:$port ($PG_DIR)"
    # Binary (code point) order as the host's Oracle sorts by default; Unicode
    # letter case for UPPER and LOWER, as Oracle raises accented letters too.
    as_pg_owner "$PG_BIN/initdb" -D "$PG_DIR/data" -U neogrid_admin --auth-local=trust --auth-host=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 --lc-collate=C >"$PG_DIR/initdb.log" 2>&1 || { cat "$PG_DIR/initdb.log" >&2; die "initdb failed"; }
    as_pg_owner "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 60 \
        -o "-p $port -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null || { cat "$PG_DIR/server.log" >&2; die "PostgreSQL did not start"; }
    PG_STARTED=1
    export PGHOST="$PG_DIR" PGPORT="$port" PGUSER=neogrid_admin PGDATABASE=postgres
    export NEOGRID_TEST_PORT="$port" NEOGRID_TEST_USER=neogrid_app NEOGRID_TEST_SERVER_LOG="$PG_DIR/server.log"
    export NEOGRID_PASSWORD NEOGRID_ROLE_PASSWORD
    NEOGRID_PASSWORD=$(random_secret 20)
    NEOGRID_ROLE_PASSWORD=$(random_secret 29)
    psql -q -v ON_ERROR_STOP=1 -v pw="$NEOGRID_PASSWORD" <<'SQL'
set log_statement = 'none';
create role neogrid_app login password :'pw';
SQL
}

# start_demo: the packages, the users' locale, the build, and a private
# instance with the demo database (see load_demo_database).
start_demo() {
    ensure_packages
    ensure_user_locale
    build "$ROOT/build"
    pg_start
    log "loading the stand-in schema and the demo data"
    load_demo_database
}

# load_demo_database: database "telka" with the demo data, each company's
# folder under export/ (EXPORT_DIR).
load_demo_database() {
    load_database telka "$ROOT/db/demo.sql"
    EXPORT_DIR="$ROOT/export"
    for company in 1 2 3 5 123; do mkdir -p "$EXPORT_DIR/$company"; done
    psql -q -X -v ON_ERROR_STOP=1 -d telka -v dir="$EXPORT_DIR" >/dev/null <<'SQL'
update telka_fis.empresa set integracao_neogrid_caminho = :'dir' || '/' || codigo_empresa;
SQL
}

# load_database NAME [extra sql files...]: the stand-in schema, then the files.
load_database() {
    local name=$1; shift
    createdb "$name"
    psql -q -X -v ON_ERROR_STOP=1 -v role_password="$NEOGRID_ROLE_PASSWORD" -d "$name" -f "$ROOT/db/schema.sql" >/dev/null
    for f in "$@"; do
        psql -q -X -v ON_ERROR_STOP=1 -d "$name" -f "$f" >/dev/null
    done
}
