#!/usr/bin/env bash
# A real print queue for the printing tests: a CUPS-PDF printer that writes every job as a
# PDF file (into ~/PDF by default), so a test can check what the spooler produced. Each run
# gets a queue of its own, named ZtTestPdf-<random>, and the tests are told its name; the
# machine's default printer is never changed, so runs from two checkouts do not disturb each
# other nor the printers people use.
#
#   eval "$(scripts/print-queue.sh start)"   starts cupsd if it is not running, adds a queue
#                                            and prints ZT_TEST_PRINTER=<its name>
#   scripts/print-queue.sh stop NAME         removes the queue NAME; stops cupsd when a run
#                                            started it and no run's queue is left
#
# Needs the Debian packages cups, cups-client and printer-driver-cups-pdf, and root (sudo is
# used when not root). The cupsd a run started is noted in a small file that the last run to
# stop reads.
set -euo pipefail

prefix=ZtTestPdf-
started="${ZT_PRINT_QUEUE_STATE:-${TMPDIR:-/tmp}/zt-print-queue.$(id -u).cupsd}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

scheduler_running() {
    lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

wait_for() {
    local tries=50
    while ! "$@"; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ]; then
            return 1
        fi
        sleep 0.2
    done
}

scheduler_stopped() {
    ! scheduler_running
}

# The driver of the CUPS-PDF printer as CUPS names it.
pdf_model() {
    local model
    model=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_noopt/ { print $1; exit }')
    echo "${model:-lsb/usr/cups-pdf/CUPS-PDF_noopt.ppd}"
}

start() {
    local tool
    for tool in cupsd lpadmin lpstat lpinfo; do
        if ! command -v "$tool" >/dev/null; then
            echo "print-queue: $tool is missing (Debian package cups); no print queue" >&2
            return 1
        fi
    done

    if ! scheduler_running; then
        # In the foreground of a background job, so that its process id is known and the last
        # "stop" ends exactly this cupsd and nothing else (through sudo, which passes the
        # signal on).
        local started_pid
        if [ "$(id -u)" -eq 0 ]; then
            cupsd -f </dev/null >/dev/null 2>&1 &
        else
            sudo cupsd -f </dev/null >/dev/null 2>&1 &
        fi
        started_pid=$!
        if ! wait_for scheduler_running; then
            echo "print-queue: cupsd did not start" >&2
            kill "$started_pid" 2>/dev/null || true
            return 1
        fi
        echo "$started_pid" >"$started"
    fi

    local queue
    queue="$prefix$(od -An -N4 -tx4 /dev/urandom | tr -d ' ')"
    # lpadmin warns that printer drivers are deprecated; its output is shown only on failure.
    local output
    if ! output=$(as_root lpadmin -p "$queue" -E -v cups-pdf:/ -m "$(pdf_model)" 2>&1); then
        echo "print-queue: cannot add $queue: $output" >&2
        return 1
    fi
    wait_for lpstat -p "$queue" >/dev/null
    echo "print-queue: $queue added (the default printer is unchanged)" >&2
    echo "ZT_TEST_PRINTER=$queue"
}

# The test queues still there, of any run.
test_queues() {
    lpstat -p 2>/dev/null | awk -v prefix="$prefix" '$1 == "printer" && index($2, prefix) == 1 { print $2 }'
}

stop() {
    local queue="${1:-}"
    if [ -n "$queue" ] && scheduler_running && lpstat -p "$queue" >/dev/null 2>&1; then
        as_root lpadmin -x "$queue" || true
    fi
    if [ -f "$started" ] && { ! scheduler_running || [ -z "$(test_queues)" ]; }; then
        local started_pid
        started_pid=$(cat "$started")
        rm -f "$started"
        if [ -n "$started_pid" ]; then
            as_root kill "$started_pid" 2>/dev/null || true
            wait_for scheduler_stopped || echo "print-queue: cupsd ($started_pid) is still running" >&2
        fi
    fi
}

case "${1:-}" in
start) start ;;
stop) stop "${2:-}" ;;
*)
    echo "usage: $0 start | stop NAME" >&2
    exit 2
    ;;
esac
