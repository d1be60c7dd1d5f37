#!/usr/bin/env bash
# Installs, builds and starts the program. The program folder is build/bin: the data file
# build/bin/data/zt.db, the settings file build/bin/Quorvel.ini, pictures in Bmp/ and jpg/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo
    echo "This machine has no display, so the program cannot show its windows here."
    echo "Start it on a virtual display instead:"
    echo
    echo "    xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/kddprint"
    echo
    exit 1
fi
exec build/bin/kddprint
