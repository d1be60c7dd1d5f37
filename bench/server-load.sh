#!/usr/bin/env bash
# Several workstations on one PostgreSQL server, on a throwaway server of its own (started with
# scripts/pg-cluster.sh and stopped again, so that the load disturbs no other server):
#   bench_server_load   four workstations saving waybill records and customers with lookups
#                       between, a fifth batch-printing with kddprint; checks and throughput
#   bench_server_query  the query window's "查询" at 1,000,000 records and the plans, on the
#                       server and on the data file
#   bench_server_load --latency
#                       a desk's 保存 (p50/p95/longest) while another imports 20,000 records
#                       and a third runs "查询"
#   bench_server_migration  迁移到服务器 of 1,000 records into 1,000,000, every serial taken,
#                       while another workstation saves
#
#   bench/server-load.sh [build folder] [load|latency|query|migration|all]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
which=${2:-all}
for program in "$build/bin/kddprint" "$build/bench/server/bench_server_load" "$build/bench/server/bench_server_query" \
    "$build/bench/server/bench_server_migration"; do
    [ -x "$program" ] || { echo "no program at $program; build first" >&2; exit 1; }
done

eval "$(scripts/pg-cluster.sh start)"
trap 'scripts/pg-cluster.sh stop "$ZT_TEST_PGCLUSTER"' EXIT
status=0
if [ "$which" = load ] || [ "$which" = all ]; then
    "$build/bench/server/bench_server_load" --kddprint "$build/bin/kddprint" || status=1
    # A colliding customer refused by the unique index (both workstations past the check at
    # once) leaves the server's error line in its log.
    echo "saves refused by the unique index rather than by the check before: $(grep -c 'duplicate key value violates unique constraint' "$ZT_TEST_PGCLUSTER/server.log" || true)"
fi
if [ "$which" = latency ] || [ "$which" = all ]; then
    "$build/bench/server/bench_server_load" --latency --kddprint "$build/bin/kddprint" || status=1
fi
if [ "$which" = query ] || [ "$which" = all ]; then
    "$build/bench/server/bench_server_query" || status=1
fi
if [ "$which" = migration ] || [ "$which" = all ]; then
    "$build/bench/server/bench_server_migration" || status=1
fi
exit $status
