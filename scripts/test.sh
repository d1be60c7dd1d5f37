#!/usr/bin/env bash
# Installs, builds and runs every test twice: once in the normal build, once in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the test that made
# it. CTest prints its summary after each pass. A CUPS-PDF print queue is the default printer
# while the tests run (one test prints through it), and is removed again afterwards, with
# cupsd stopped if it was started for the tests.
#
#   scripts/test.sh             both passes
#   ZT_SANITIZE_PASS=0 scripts/test.sh   the normal pass only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
trap 'scripts/print-queue.sh stop' EXIT
if ! scripts/print-queue.sh start; then
    echo "test.sh: no print queue; the print queue test will be skipped" >&2
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"

if [ "${ZT_SANITIZE_PASS:-1}" != 0 ]; then
    echo "== The same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    ZT_BUILD_DIR=build-sanitize scripts/build.sh -DZT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # Leaks are checked too; the suppressions name only libraries outside the project (the
    # font configuration and the graphics stack keep caches for the life of the process).
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$PWD/tests/asan-suppressions.txt"
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer-suppressions.txt:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
fi
