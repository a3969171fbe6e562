#!/bin/bash
# TALMIR's outbound work against its floors, on generated outbounds of 1k to
# 64k destinations (bench/floor/floor.c says how they are laid out):
#
#   scan         talmir KILL          against a C readdir walk that stats nothing (the
#                                     batch scan needs only names), a walk that stats
#                                     every entry, and find -printf
#   no change    talmir CHANGE D C    (visits every node, changes nothing) against the scan
#   renames      talmir CHANGE N H    against a C loop of rename(2) over the same files
#   all mail     talmir CHANGE * N    against the same loop
#   memory       peak of the batch runs against find's
#   first screen the interactive start (in tmux) against talmir KILL
#   idle         CPU and wake-ups of the idle interactive program over a window
#                that holds two forced rescans (autoscan 20: one every 30 s)
#
# Every figure is the CPU time (user + system) of whole processes, measured in
# pairs in one run, the median of PAIRS pairs; the load of the machine is
# printed before and after. Usage:
#
#   bash bench/outbound_floors.sh [NODES...]     (default 1000 4000 16000 64000)
#
# Environment: PAIRS (7), IDLE_SECONDS (60; 0 skips the idle figure),
# BENCH_DIR (a directory on the file system to measure; default under /tmp),
# TALMIR_BIN (default: build-bench/talmir, built Release when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1000 4000 16000 64000)
PAIRS=${PAIRS:-7}
IDLE_SECONDS=${IDLE_SECONDS:-60}
# The scheduler's rescan comes when more than `autoscan` seconds have gathered
# in steps of `flagscan`: every 30 s with these, twice in the default window.
AUTOSCAN=20 FLAGSCAN=10 RESCAN_EVERY=30
BENCH_DIR=${BENCH_DIR:-$(mktemp -d /tmp/talmir-floors.XXXXXX)}
source bench/bench_common.sh
TMUX_SOCKET=talmir-floors-$$
cleanup() {
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
  rm -rf "$BENCH_DIR"
}
trap cleanup EXIT

# CPU milliseconds (first field) and peak kilobytes (second) of one run.
measure() { "$FLOOR" measure "$@"; }

config() {
  cat >"$1/talmir.cfg" <<CFG
outbound $1/out
adress 2:450/1
logfile $1/talmir.log
domain 1-4 fidonet out nodelist
BinkleyMode
autoscan $AUTOSCAN
flagscan $FLAGSCAN
CFG
}

talmir() { (cd "$ROOT" && TALMIR=$ROOT measure "$TALMIR_BIN" "$@"); }
toHold() { "$FLOOR" rename "$ROOT" flo hlo out hut >/dev/null; }
toNormal() { "$FLOOR" rename "$ROOT" hlo flo hut out >/dev/null; }

# CPU nanoseconds of every thread of a process so far, and its wake-ups: the
# times a thread gave up the processor to wait (being preempted on a loaded
# machine is no wake-up, so the involuntary switches are not counted).
cpuOf() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
switchesOf() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}'
}

# Starts the interactive program in a private tmux server and waits for its
# first screen (the node count in the statistics box); prints its pid.
startScreen() {
  local nodes=$1
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
  tmux -L "$TMUX_SOCKET" new-session -d -x 132 -y 50 "cd $ROOT && TALMIR=$ROOT exec $TALMIR_BIN"
  local pid
  pid=$(tmux -L "$TMUX_SOCKET" display-message -p '#{pane_pid}')
  for _ in $(seq 1 3000); do
    if tmux -L "$TMUX_SOCKET" capture-pane -p 2>/dev/null | grep -q "Nodes  : *$nodes "; then
      echo "$pid"
      return 0
    fi
    sleep 0.01
  done
  echo "first screen not seen" >&2
  return 1
}

report() { printf '%-12s %7s  %-28s %10s %10s %7s\n' "$@"; }

echo "TALMIR against its floors: CPU time of whole processes, medians of $PAIRS pairs"
echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg); file system: $(df -T "$BENCH_DIR" | awk 'NR == 2 {print $2}')"
echo
report work nodes "against" "talmir ms" "floor ms" ratio
declare -A PER_NODE
for nodes in "${SIZES[@]}"; do
  ROOT=$BENCH_DIR/n$nodes
  "$FLOOR" generate "$ROOT" "$nodes"
  config "$ROOT"
  "$FLOOR" walk "$ROOT" >/dev/null
  talmir KILL >/dev/null
  declare -a scan=() names=() walk=() find=() nochange=() change=() renames=() all=() back=() mem=()
  findMem=0
  for _ in $(seq 1 "$PAIRS"); do
    names+=("$(measure "$FLOOR" names "$ROOT" | cut -d' ' -f1)")
    read -r ms kb _ < <(talmir KILL); scan+=("$ms"); mem+=("$kb")
    walk+=("$(measure "$FLOOR" walk "$ROOT" | cut -d' ' -f1)")
    read -r ms kb _ < <(measure find "$ROOT/out" "$ROOT"/out.* -printf '%f %s\n')
    find+=("$ms"); [ "$kb" -gt "$findMem" ] && findMem=$kb
    read -r ms kb _ < <(talmir CHANGE D C); nochange+=("$ms"); mem+=("$kb")
    renames+=("$(measure "$FLOOR" rename "$ROOT" flo hlo out hut | cut -d' ' -f1)")
    toNormal
    read -r ms kb _ < <(talmir CHANGE N H); change+=("$ms"); mem+=("$kb")
    back+=("$(measure "$FLOOR" rename "$ROOT" hlo flo hut out | cut -d' ' -f1)")
    toHold
    read -r ms kb _ < <(talmir CHANGE '*' N); all+=("$ms"); mem+=("$kb")
  done
  S=$(m "${scan[@]}") N=$(m "${names[@]}") W=$(m "${walk[@]}") F=$(m "${find[@]}") D=$(m "${nochange[@]}")
  C=$(m "${change[@]}") R=$(m "${renames[@]}") A=$(m "${all[@]}") B=$(m "${back[@]}")
  peak=$(printf '%s\n' "${mem[@]}" | sort -n | tail -1)
  report scan "$nodes" "C readdir walk, no stat" "$S" "$N" "$(ratio "$S" "$N")"
  report scan "$nodes" "C readdir+fstatat walk" "$S" "$W" "$(ratio "$S" "$W")"
  report scan "$nodes" "find -printf '%f %s'" "$S" "$F" "$(ratio "$S" "$F")"
  report "CHANGE D C" "$nodes" "the scan (talmir KILL)" "$D" "$S" "$(ratio "$D" "$S")"
  report "CHANGE N H" "$nodes" "C rename(2) loop" "$C" "$R" "$(ratio "$C" "$R")"
  report "CHANGE * N" "$nodes" "C rename(2) loop" "$A" "$B" "$(ratio "$A" "$B")"
  report memory "$nodes" "find's peak (KB)" "$peak" "$findMem" "$(ratio "$peak" "$findMem")"
  PER_NODE[scan$nodes]=$S PER_NODE[nochange$nodes]=$D PER_NODE[change$nodes]=$C PER_NODE[all$nodes]=$A
  if command -v tmux >/dev/null; then
    declare -a first=() kill=()
    for _ in $(seq 1 "$PAIRS"); do
      kill+=("$(talmir KILL | cut -d' ' -f1)")
      pid=$(startScreen "$nodes")
      first+=("$(awk -v ns="$(cpuOf "$pid")" 'BEGIN {printf "%.3f", ns / 1e6}')")
      tmux -L "$TMUX_SOCKET" kill-server
    done
    K=$(m "${kill[@]}") I=$(m "${first[@]}")
    report "first screen" "$nodes" "the scan (talmir KILL)" "$I" "$K" "$(ratio "$I" "$K")"
  fi
  [ "$nodes" = "${SIZES[-1]}" ] || rm -rf "$ROOT"
done

first=${SIZES[0]} last=${SIZES[-1]}
echo
echo "per-node cost, $last nodes against $first nodes (1.00: flat)"
for work in scan nochange change all; do
  printf '  %-9s %s\n' "$work" "$(awk -v a="${PER_NODE[$work$last]}" -v b="${PER_NODE[$work$first]}" \
    -v n="$last" -v f="$first" 'BEGIN {printf "%.2f", (a / n) / (b / f)}')"
done

if command -v tmux >/dev/null && [ "$IDLE_SECONDS" -gt 0 ]; then
  echo
  pid=$(startScreen "$last")
  sleep 2
  cpu0=$(cpuOf "$pid") sw0=$(switchesOf "$pid")
  sleep "$IDLE_SECONDS"
  cpu1=$(cpuOf "$pid") sw1=$(switchesOf "$pid")
  # The ticks and rescans the configured timers give in the window: every
  # wake-up beyond them would be the program polling.
  awk -v c="$((cpu1 - cpu0))" -v s="$((sw1 - sw0))" -v t="$IDLE_SECONDS" -v n="$last" \
    -v tick="$FLAGSCAN" -v every="$RESCAN_EVERY" 'BEGIN {
    ticks = int(t / tick); rescans = int(t / every)
    printf "idle, %d nodes, %d s (timers: a tick every %d s, a forced rescan every %d s: %d ticks, %d rescans):\n", \
      n, t, tick, every, ticks, rescans
    printf "  %.3f%% of a core, %.1f ms of CPU a forced rescan (all the window'"'"'s CPU)\n", c / (t * 1e7), \
      (rescans > 0) ? c / 1e6 / rescans : 0
    printf "  %d wake-ups (voluntary context switches of every thread), %.1f a timer event\n", s, s / (ticks + rescans) }'
  tmux -L "$TMUX_SOCKET" kill-server
fi
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
