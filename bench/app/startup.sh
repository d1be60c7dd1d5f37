#!/usr/bin/env bash
# Start-up time: from the process start to the login window shown, over several runs on a
# virtual display, against a fresh copy of the program folder; with a data file given (e.g. one
# of 1,000,000 records kept by bench_startcheck), against a copy of that file.
#   bench/app/startup.sh [build folder] [runs] [data file]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
data=${3:-}
program="$build/bin/kddprint"
[ -x "$program" ] || { echo "no program at $program; build first" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT
cp -r "$build/bin/data" "$build/bin/Bmp" "$build/bin/Quorvel.ini" "$folder/"
if [ -n "$data" ]; then
    rm -f "$folder"/data/zt.db-*
    cp "$data" "$folder/data/zt.db"
fi

if [ -z "${DISPLAY:-}" ]; then
    Xvfb :91 -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=:91
    sleep 1
fi

export ZT_PROGRAM_DIR="$folder" ZT_STARTUP_PROBE=1 TMPDIR="$folder"
times=()
for _ in $(seq "$runs"); do
    start=$(date +%s%3N)
    shown=$("$program" 2>/dev/null | tail -n 1)
    times+=($((shown - start)))
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "start-up to login window shown, $runs runs (ms): $(echo $sorted | tr '\n' ' ')"
echo "median: ${median} ms (goal: under 300 ms)"
