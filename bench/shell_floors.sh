#!/bin/bash
# The commands that only show, against their floors:
#
#   LIST         talmir LIST and LIST --json on a generated outbound (bench/floor)
#                against the batch scan (talmir KILL: the scan, and nothing changed)
#   STATS        talmir STATS (by node and by day) on a generated history of
#                SESSIONS sessions against cat of the same file
#   HISTORY      talmir HISTORY (text and --json) against the same cat
#   memory       peak of STATS on SESSIONS sessions against 10,000 sessions
#
# Every figure is the CPU time (user + system) of whole processes, measured in
# pairs in one run, the median of PAIRS pairs. Usage:
#
#   bash bench/shell_floors.sh [NODES]     (default 64000)
#
# Environment: PAIRS (7), SESSIONS (1000000), BENCH_DIR, TALMIR_BIN (default:
# build-bench/talmir, built Release when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
NODES=${1:-64000}
PAIRS=${PAIRS:-7}
SESSIONS=${SESSIONS:-1000000}
BENCH_DIR=${BENCH_DIR:-$(mktemp -d /tmp/talmir-shell.XXXXXX)}
source bench/bench_common.sh
trap 'rm -rf "$BENCH_DIR"' EXIT

ms() { "$FLOOR" measure "$@" | cut -d' ' -f1; }
talmir() { (cd "$ROOT" && TALMIR=$ROOT "$FLOOR" measure "$TALMIR_BIN" "$@"); }
talmirMs() { talmir "$@" | cut -d' ' -f1; }
report() { printf '%-14s %9s  %-26s %10s %10s %7s\n' "$@"; }

echo "The shell's commands against their floors: CPU time of whole processes, medians of $PAIRS pairs"
echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
report work size "against" "talmir ms" "floor ms" ratio

ROOT=$BENCH_DIR/outbound
"$FLOOR" generate "$ROOT" "$NODES"
cat >"$ROOT/talmir.cfg" <<CFG
outbound $ROOT/out
adress 2:450/1
logfile $ROOT/talmir.log
domain 1-4 fidonet out nodelist
BinkleyMode
Historypath $ROOT
CFG
talmirMs KILL >/dev/null
talmirMs LIST >/dev/null
declare -a scan=() list=() json=()
for _ in $(seq 1 "$PAIRS"); do
  scan+=("$(talmirMs KILL)")
  list+=("$(talmirMs LIST)")
  json+=("$(talmirMs LIST --json)")
done
S=$(m "${scan[@]}") L=$(m "${list[@]}") J=$(m "${json[@]}")
report LIST "$NODES" "the scan (talmir KILL)" "$L" "$S" "$(ratio "$L" "$S")"
report "LIST --json" "$NODES" "the scan (talmir KILL)" "$J" "$S" "$(ratio "$J" "$S")"

"$FLOOR" history "$ROOT/TALMIR.HIS" "$SESSIONS"
cat "$ROOT/TALMIR.HIS" >/dev/null
declare -a cats=() node=() day=() text=() hjson=()
for _ in $(seq 1 "$PAIRS"); do
  cats+=("$(ms cat "$ROOT/TALMIR.HIS")")
  node+=("$(talmirMs STATS)")
  day+=("$(talmirMs STATS --by day)")
  text+=("$(talmirMs HISTORY)")
  hjson+=("$(talmirMs HISTORY --json)")
done
C=$(m "${cats[@]}")
report "STATS node" "$SESSIONS" "cat of the file" "$(m "${node[@]}")" "$C" "$(ratio "$(m "${node[@]}")" "$C")"
report "STATS day" "$SESSIONS" "cat of the file" "$(m "${day[@]}")" "$C" "$(ratio "$(m "${day[@]}")" "$C")"
report "HISTORY" "$SESSIONS" "cat of the file" "$(m "${text[@]}")" "$C" "$(ratio "$(m "${text[@]}")" "$C")"
report "HISTORY json" "$SESSIONS" "cat of the file" "$(m "${hjson[@]}")" "$C" "$(ratio "$(m "${hjson[@]}")" "$C")"

big=$(talmir STATS --by day | cut -d' ' -f2)
"$FLOOR" history "$ROOT/TALMIR.HIS" 10000
small=$(talmir STATS --by day | cut -d' ' -f2)
report "STATS memory" "$SESSIONS" "10,000 sessions (KB)" "$big" "$small" "$(ratio "$big" "$small")"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
