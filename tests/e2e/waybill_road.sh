#!/usr/bin/env bash
# The typical road of a waybill through the real program, on a virtual display of its own:
# log in with the default password, open 日常操作 → 录入快递单信息 with the keyboard, take a
# customer from the lookup with a space and Enter, save with two more Enters, close the window,
# and find the record in the data file with today's date; then make the log table refuse rows
# and see the program report it and go on. Last, start the program again and close its login
# window the way a window manager does (a WM_DELETE_WINDOW message): the program ends.
#
#   waybill_road.sh <kddprint executable>
#
# The program runs on a copy of its delivered files in a temporary folder, which is removed
# afterwards together with every process the script started.
set -euo pipefail

program=${1:?usage: waybill_road.sh <kddprint executable>}
bin=$(cd "$(dirname "$program")" && pwd)
for tool in Xvfb xdotool sqlite3; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool"; exit 1; }
done
# The system's Python with python3-xlib sends the window manager's message.
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "missing: python3-xlib"; exit 1; }

work=$(mktemp -d)
xvfb_pid=
program_pid=
# Ends a process this script started: politely first, then for certain.
stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null || true
}
cleanup() {
    stop "$program_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- the program's output:" >&2
        cat "$work/program.log" >&2
    fi
    if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
        import -window root "$work/failure.png" 2>/dev/null &&
            cp "$work/failure.png" "${TMPDIR:-/tmp}/waybill_road_failure.png" &&
            echo "screen at the failure: ${TMPDIR:-/tmp}/waybill_road_failure.png" >&2
    fi
    exit 1
}

# The program folder: the delivered files beside a copy of the program's data.
cp -r "$bin/data" "$bin/Bmp" "$work/"
[ -f "$bin/Quorvel.ini" ] && cp "$bin/Quorvel.ini" "$work/"
[ -d "$bin/jpg" ] && cp -r "$bin/jpg" "$work/"
mkdir -p "$work/tmp"
db="$work/data/zt.db"
sqlite3 "$db" "
    insert into khda(A01,A02,A03,A04,A05,A06,A07,A08,A09,B1,B2,B3)
        values('C01','张三商行','ZSSH','','北京市海淀区中关村','010-62345678','13800000001','张先生','100080','中国','北京','');
    insert into dwda(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10)
        values('D01','快递发货部','KDFHB','','广州市天河区','020-88888888','13900000008','小陈','510000','陈');"

# A display of our own: Xvfb picks a free number and tells it on descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "the virtual display did not start"
export DISPLAY=":$(head -n1 "$work/display")"

ZT_PROGRAM_DIR="$work" TMPDIR="$work/tmp" QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 </dev/null &
program_pid=$!

# Waits for a window whose title matches, makes it the focus and prints its id.
window() {
    local id
    id=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n1) || true
    [ -n "$id" ] || fail "no window \"$1\""
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    sleep 0.5
    echo "$id"
}

# Waits until the window with this id is gone.
closed() {
    for _ in $(seq 100); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        xdotool search --onlyvisible --name "$2" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window \"$2\" did not close"
}

login=$(window "系统登录")
xdotool key Return
closed "$login" "系统登录"

window "快递单打印" >/dev/null
# 日常操作 with Alt+D; its items: 单位信息, 客户档案, 快递单设计, (line), 录入快递单信息.
xdotool key alt+d
sleep 0.5
xdotool key Down Down Down
sleep 0.3
xdotool key Return

entry=$(window "快递单信息")
# The focus is in the receiver's name: a space lists the customers, Enter takes the first and
# moves to the goods, Enter moves to 保存(&O) (the sender is prefilled), Enter saves.
xdotool type --delay 80 " "
sleep 0.5
xdotool key Return
sleep 0.3
xdotool key Return
sleep 0.3
xdotool key Return
sleep 0.5
# From 保存(&O) Tab reaches 退出.
xdotool key Tab
sleep 0.2
xdotool key Return
closed "$entry" "快递单信息"

today=$(date +%Y-%m-%d)
record=$(sqlite3 -separator '|' "$db" "select A16, A01, A09, A12, A13, A14, A15 from kddinfo")
expected="张三商行|北京市海淀区中关村|快递发货部|$today|${today:0:4}|${today:5:2}|${today:8:2}"
[ "$record" = "$expected" ] || fail "the data file holds \"$record\", expected \"$expected\""
echo "PASS: the record was saved with today's date ($today)"

# A log row the data file refuses (a damaged or read-only log table): 帮助 → 关于 writes its
# row first, so the standard error box shows the database's own text, and the program goes on.
sqlite3 "$db" "create trigger refuse_log_rows before insert on rz begin select raise(abort, 'log table refuses rows'); end"
window "快递单打印" >/dev/null
xdotool key alt+h
sleep 0.5
# 关于 is the second item of 帮助, after 使用说明.
xdotool key Down Return
# The error box carries the program's name alone; the main window's title holds more.
box=$(window "^快递单打印 $")
xdotool key Return
closed "$box" "^快递单打印 $"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after the refused log row"
window "快递单打印" >/dev/null
echo "PASS: a refused log row was reported and the program goes on"

# Closing the login window through the window manager ends the program as 取消 does. The
# message goes to the window as a window manager sends it, and only if the window asks for it.
stop "$program_pid"
wait "$program_pid" 2>/dev/null || true
ZT_PROGRAM_DIR="$work" TMPDIR="$work/tmp" QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 </dev/null &
program_pid=$!
login=$(window "系统登录")
/usr/bin/python3 - "$login" <<'PYTHON' || fail "the login window takes no WM_DELETE_WINDOW message"
import sys
from Xlib import X, display
from Xlib.protocol import event

screen = display.Display()
window = screen.create_resource_object("window", int(sys.argv[1]))
protocols = screen.intern_atom("WM_PROTOCOLS")
delete = screen.intern_atom("WM_DELETE_WINDOW")
if delete not in (window.get_wm_protocols() or []):
    sys.exit(1)
message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
window.send_event(message, event_mask=X.NoEventMask)
screen.flush()
PYTHON
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program still runs after its login window was closed"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status after its login window was closed"
echo "PASS: closing the login window through the window manager ended the program"
