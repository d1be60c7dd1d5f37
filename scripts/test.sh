#!/usr/bin/env bash
# Installs, builds and runs every test; CTest prints its summary at the end. A CUPS-PDF print
# queue is the default printer while the tests run (one test prints through it), and is
# removed again afterwards, with cupsd stopped if it was started for the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
trap 'scripts/print-queue.sh stop' EXIT
if ! scripts/print-queue.sh start; then
    echo "test.sh: no print queue; the print queue test will be skipped" >&2
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"
