#!/bin/bash
# What syncing costs: wall-clock time of whole runs (a sync waits for the
# disk, which CPU time does not show), medians of PAIRS runs, on a generated
# outbound (bench/floor/floor.c) of NODES destinations:
#
#   join        CHANGE 2:100/0 H N    one node: a hold packet and a hold flow
#                                     file joined into its normal ones
#   all mail    CHANGE * N            every node's hold mail renamed back to
#                                     normal (renames, nothing new to sync)
#   all joins   CHANGE * N            the same with a normal packet and flow
#                                     file beside every hold one: one join each
#
# Usage: bash bench/sync_cost.sh [NODES] (default 16000); TALMIR_BIN names the
# program (default: build-bench/talmir, built Release when missing), JOIN_NODES
# how many nodes the "all joins" case takes (default 1000: each join syncs).
# BENCH_DIR: a directory on the file system to measure (default under /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."
NODES=${1:-16000}
PAIRS=${PAIRS:-7}
JOIN_NODES=${JOIN_NODES:-1000}
BENCH_DIR=${BENCH_DIR:-$(mktemp -d /tmp/talmir-sync.XXXXXX)}
source bench/bench_common.sh
trap 'rm -rf "$BENCH_DIR"' EXIT

# Wall-clock milliseconds of one run of talmir in $ROOT.
wall() {
  local start end
  start=$(date +%s%N)
  (cd "$ROOT" && TALMIR=$ROOT "$TALMIR_BIN" "$@" >/dev/null)
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
setup() {
  ROOT=$BENCH_DIR/n$1
  rm -rf "$ROOT"
  "$FLOOR" generate "$ROOT" "$1"
  cat >"$ROOT/talmir.cfg" <<CFG
outbound $ROOT/out
adress 2:450/1
logfile $ROOT/talmir.log
domain 1-4 fidonet out nodelist
BinkleyMode
CFG
  (cd "$ROOT" && TALMIR=$ROOT "$TALMIR_BIN" KILL >/dev/null)  # the work directories exist
  sync
}

echo "sync cost: wall-clock ms, medians of $PAIRS runs; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "file system: $(df -T "$BENCH_DIR" | awk 'NR == 2 {print $2}')"

setup "$NODES"
declare -a join=() all=()
for _ in $(seq 1 "$PAIRS"); do
  cp "$ROOT/out/00640000.out" "$ROOT/out/00640000.hut"
  cp "$ROOT/out/00640000.flo" "$ROOT/out/00640000.hlo"
  sync
  join+=("$(wall CHANGE 2:100/0 H N)")
  "$FLOOR" rename "$ROOT" flo hlo out hut >/dev/null
  sync
  all+=("$(wall CHANGE '*' N)")
done
printf '%-10s %6s nodes %8s ms\n' join 1 "$(printf '%s\n' "${join[@]}" | median)"
printf '%-10s %6s nodes %8s ms\n' "all mail" "$NODES" "$(printf '%s\n' "${all[@]}" | median)"

setup "$JOIN_NODES"
declare -a joins=()
for _ in $(seq 1 "$PAIRS"); do
  find "$ROOT" -name '*.out' -exec sh -c 'for f; do cp "$f" "${f%.out}.hut"; done' _ {} +
  sync
  joins+=("$(wall CHANGE '*' N)")
done
printf '%-10s %6s nodes %8s ms\n' "all joins" "$JOIN_NODES" "$(printf '%s\n' "${joins[@]}" | median)"
