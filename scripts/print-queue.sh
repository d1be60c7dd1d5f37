#!/usr/bin/env bash
# A real print queue for the printing tests: a CUPS-PDF printer that writes every job as a
# PDF file (into ~/PDF by default), so a test can check what the spooler produced.
#
#   scripts/print-queue.sh start   starts cupsd if it is not running, adds the queue ZtTestPdf
#                                  and makes it the default printer
#   scripts/print-queue.sh stop    removes the queue, gives the default back to the printer
#                                  that had it, and stops cupsd if "start" started it
#
# Needs the Debian packages cups, cups-client and printer-driver-cups-pdf, and root (sudo is
# used when not root). What "stop" must undo is kept in a small state file between the two.
set -euo pipefail

queue=ZtTestPdf
state="${ZT_PRINT_QUEUE_STATE:-${TMPDIR:-/tmp}/zt-print-queue.$(id -u).state}"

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

    local started_pid=""
    if ! scheduler_running; then
        # In the foreground of a background job, so that its process id is known and "stop"
        # ends exactly this cupsd and nothing else (through sudo, which passes the signal on).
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
    fi

    local previous_default
    previous_default=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
    if [ "$previous_default" = "$queue" ]; then
        previous_default=""
    fi
    printf 'started_pid=%s\nprevious_default=%s\n' "$started_pid" "$previous_default" >"$state"

    # lpadmin warns that printer drivers are deprecated; its output is shown only on failure.
    local output
    if ! output=$(as_root lpadmin -p "$queue" -E -v cups-pdf:/ -m "$(pdf_model)" 2>&1); then
        echo "print-queue: cannot add $queue: $output" >&2
        return 1
    fi
    as_root lpadmin -d "$queue"
    wait_for lpstat -p "$queue" >/dev/null
    echo "print-queue: $queue is the default printer"
}

stop() {
    local started_pid="" previous_default=""
    if [ -f "$state" ]; then
        started_pid=$(sed -n 's/^started_pid=//p' "$state")
        previous_default=$(sed -n 's/^previous_default=//p' "$state")
        rm -f "$state"
    fi
    if scheduler_running; then
        if lpstat -p "$queue" >/dev/null 2>&1; then
            as_root lpadmin -x "$queue" || true
        fi
        if [ -n "$previous_default" ] && lpstat -p "$previous_default" >/dev/null 2>&1; then
            as_root lpadmin -d "$previous_default" || true
        fi
    fi
    if [ -n "$started_pid" ]; then
        as_root kill "$started_pid" 2>/dev/null || true
        wait_for scheduler_stopped || echo "print-queue: cupsd ($started_pid) is still running" >&2
    fi
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
