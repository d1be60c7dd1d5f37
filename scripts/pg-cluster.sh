#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests and benchmarks: a cluster made with initdb in a
# temporary folder, listening only on a Unix socket in that folder (no TCP port), with trust
# authentication for the socket (nobody else can reach the folder). When run as root the
# server runs as the user postgres, since PostgreSQL refuses to run as root.
#
#   eval "$(scripts/pg-cluster.sh start)"   starts it and prints the lines that tell the tests
#                                           where it is (ZT_TEST_PGHOST, ZT_TEST_PGUSER,
#                                           ZT_TEST_PGCLUSTER)
#   scripts/pg-cluster.sh stop FOLDER       stops the server of FOLDER and removes the folder
#
# Needs the Debian package postgresql (its programs live in /usr/lib/postgresql/<version>/bin).
set -euo pipefail

bin_dir() {
    local dir
    dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$dir" ] || [ ! -x "$dir/initdb" ]; then
        echo "pg-cluster.sh: PostgreSQL is not installed (Debian package postgresql)" >&2
        return 1
    fi
    echo "$dir"
}

# Runs a command as the owner of the cluster.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

start() {
    local bin folder owner
    bin=$(bin_dir)
    folder=$(mktemp -d "${TMPDIR:-/tmp}/zt-pg.XXXXXX")
    owner=$(id -un)
    if [ "$(id -u)" -eq 0 ]; then
        owner=postgres
        chown postgres: "$folder"
    fi
    chmod 0700 "$folder"
    as_owner "$bin/initdb" -D "$folder/data" -U "$owner" --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 || {
        cat "$folder/initdb.log" >&2
        rm -rf "$folder"
        return 1
    }
    as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$folder' -c fsync=off -c max_connections=60" \
        start >/dev/null || {
        cat "$folder/server.log" >&2
        rm -rf "$folder"
        return 1
    }
    echo "export ZT_TEST_PGHOST='$folder' ZT_TEST_PGUSER='$owner' ZT_TEST_PGCLUSTER='$folder'"
}

stop() {
    local folder="${1:-}" bin
    if [ -z "$folder" ] || [ ! -d "$folder/data" ]; then
        return 0
    fi
    bin=$(bin_dir)
    as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}

case "${1:-}" in
start) start ;;
stop) stop "${2:-}" ;;
*)
    echo "usage: $0 start | stop FOLDER" >&2
    exit 2
    ;;
esac
