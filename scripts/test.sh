#!/usr/bin/env bash
# Installs, builds and runs every test twice: once in the normal build, once in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the test that made
# it. CTest prints its summary after each pass. A CUPS-PDF print queue of this run's own
# (ZtTestPdf-<random>, named to the tests in ZT_TEST_PRINTER; the default printer is left as
# it is) serves the one test that prints through the spooler, and is removed again
# afterwards, with cupsd stopped if it was started for the tests and no other run still uses
# it. A throwaway PostgreSQL server (a cluster in a
# temporary folder, on a Unix socket only) serves the normal pass's "_server" runs of the store
# tests, and is stopped and removed afterwards.
#
#   scripts/test.sh             both passes
#   ZT_SANITIZE_PASS=0 scripts/test.sh   the normal pass only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ZT_TEST_PGCLUSTER=
ZT_TEST_PRINTER=
trap 'scripts/print-queue.sh stop "$ZT_TEST_PRINTER"; scripts/pg-cluster.sh stop "$ZT_TEST_PGCLUSTER"' EXIT
if queue=$(scripts/print-queue.sh start); then
    eval "$queue"
    export ZT_TEST_PRINTER
else
    echo "test.sh: no print queue; the print queue test will be skipped" >&2
fi
if cluster=$(scripts/pg-cluster.sh start); then
    eval "$cluster"
    export ZT_TEST_PGHOST ZT_TEST_PGUSER
else
    echo "test.sh: no PostgreSQL server could be started; the _server tests will be skipped" >&2
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"

if [ "${ZT_SANITIZE_PASS:-1}" != 0 ]; then
    echo "== The same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    ZT_BUILD_DIR=build-sanitize scripts/build.sh -DZT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    # Leaks are checked too; the suppressions name only libraries outside the project (the
    # font configuration and the graphics stack keep caches for the life of the process).
    # intercept_tls_get_addr=0: the leak checker's tracer of this compiler's sanitizer runtime
    # crashes at exit on the dynamic thread-local blocks of libraries loaded at run time (it
    # reads a block at a bogus address and dies with "Tracer caught signal 11"); without the
    # interception it leaves those blocks alone and checks the rest.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0:suppressions=$PWD/tests/asan-suppressions.txt"
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer-suppressions.txt:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    # The server runs of the store tests go through the same code as the normal pass's; the
    # sanitizers look at it there in the data file runs.
    ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" -LE server
fi
