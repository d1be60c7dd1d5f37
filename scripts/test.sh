#!/usr/bin/env bash
# Installs, builds and runs every test; CTest prints its summary at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
