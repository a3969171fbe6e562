#!/bin/bash
# Commands over many nodes against their floors:
#
#   READRESS   talmir READRESS '2:100/*' 2:450/1 of NODES_IN nodes, each with a
#              packet of about 50 KB and a flow file, into one node; against a
#              C loop that appends each packet to one file and unlinks it
#              (floor append); and the bytes it wrote against the result's size
#   KILL ALL   talmir KILL '*:*/*' ALL per node, on generated outbounds of the
#              given sizes (bench/floor/floor.c): flat when the cost a node
#              stays the same from the smallest to the largest
#
# CPU time (user + system) of whole processes, the median of PAIRS runs, in
# pairs in one run; bytes written as the kernel counts them for the process
# (a file system without a block device, like tmpfs, counts none). Usage:
#
#   bash bench/mass_operations.sh [NODES...]     (default 1000 64000)
#
# Environment: PAIRS (5), NODES_IN (400), BENCH_DIR (default under /tmp),
# TALMIR_BIN (default: build-bench/talmir, built Release when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1000 64000)
PAIRS=${PAIRS:-5}
NODES_IN=${NODES_IN:-400}
BENCH_DIR=${BENCH_DIR:-$(mktemp -d /tmp/talmir-mass.XXXXXX)}
source bench/bench_common.sh
trap 'rm -rf "$BENCH_DIR"' EXIT

report() { printf '%-10s %7s  %-30s %10s %10s %7s\n' "$@"; }

config() {
  cat >"$1/talmir.cfg" <<CFG
outbound $1/out
adress 2:450/1
logfile $1/talmir.log
domain 1-4 fidonet out nodelist
BinkleyMode
CFG
}
talmir() { (cd "$ROOT" && TALMIR=$ROOT "$FLOOR" measure "$TALMIR_BIN" "$@"); }

# NODES_IN nodes of net 100, each with a packet of 50 messages of 1 KB and a
# flow file naming one file.
sources() {
  rm -rf "$ROOT/out"
  mkdir -p "$ROOT/out"
  python3 - "$ROOT/out" "$NODES_IN" <<'PY'
import struct, sys
out, count = sys.argv[1], int(sys.argv[2])
for n in range(1, count + 1):
    base = "%04x%04x" % (100, n)
    header = struct.pack("<12H", n, 1, 2026, 0, 17, 0, 0, 0, 0, 2, 100, 450) + bytes(34)
    messages = b"".join(struct.pack("<7H", 2, n, 1, 100, 450, 0, 0) + b"17 Dec 26  09:00:00\0" +
                        b"Sysop\0Point\0Bench\0" + b"x" * 1000 + b"\0" for _ in range(50))
    with open("%s/%s.out" % (out, base), "wb") as f:
        f.write(header + messages + b"\0\0")
    with open("%s/%s.flo" % (out, base), "w") as f:
        f.write("^/var/spool/files/%s.zip\r\n" % base)
PY
}

echo "Commands over many nodes against their floors: CPU time of whole processes, medians of $PAIRS pairs"
echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg); file system: $(df -T "$BENCH_DIR" | awk 'NR == 2 {print $2}')"
echo
report work nodes "against" "talmir" "floor" ratio

ROOT=$BENCH_DIR/readdress
mkdir -p "$ROOT"
config "$ROOT"
declare -a moved=() appended=() written=()
result=0
for _ in $(seq 1 "$PAIRS"); do
  sources
  read -r ms _ rc bytes < <(talmir READRESS '2:100/*' 2:450/1)
  [ "$rc" = 0 ] || echo "READRESS ended with $rc" >&2
  moved+=("$ms") written+=("$bytes")
  result=$(cat "$ROOT"/out/01c20001.* | wc -c)
  sources
  appended+=("$("$FLOOR" measure "$FLOOR" append "$ROOT/out/joined.out" "$ROOT"/out/*.out | cut -d' ' -f1)")
done
R=$(m "${moved[@]}") A=$(m "${appended[@]}") W=$(m "${written[@]}")
report READRESS "$NODES_IN" "C append-and-unlink (ms)" "$R" "$A" "$(ratio "$R" "$A")"
report "bytes" "$NODES_IN" "the result's size (bytes)" "$W" "$result" "$(ratio "$W" "$result")"

declare -A PER_NODE
for nodes in "${SIZES[@]}"; do
  ROOT=$BENCH_DIR/kill$nodes
  mkdir -p "$ROOT"
  config "$ROOT"
  declare -a kills=()
  for _ in $(seq 1 "$PAIRS"); do
    rm -rf "$ROOT/out" "$ROOT"/out.*
    "$FLOOR" generate "$ROOT" "$nodes"
    read -r ms _ rc _ < <(talmir KILL '*:*/*' ALL)
    [ "$rc" = 0 ] || echo "KILL ended with $rc" >&2
    kills+=("$ms")
  done
  K=$(m "${kills[@]}")
  PER_NODE[$nodes]=$(awk -v k="$K" -v n="$nodes" 'BEGIN {printf "%.2f", k * 1000 / n}')
  report "KILL ALL" "$nodes" "µs a node" "$K" "-" "${PER_NODE[$nodes]}"
  rm -rf "$ROOT"
done
first=${SIZES[0]} last=${SIZES[-1]}
echo
echo "KILL ALL, cost a node at $last nodes against $first nodes (1.00: flat): $(ratio "${PER_NODE[$last]}" "${PER_NODE[$first]}")"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
