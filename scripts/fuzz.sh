#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for the given
# number of seconds (default 5) on a copy of its corpus fuzz/corpus/<name>/.
# Usage: scripts/fuzz.sh [seconds] [target-name...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
shift || true
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALMIR_FUZZ=ON -DTALMIR_TESTS=OFF >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  corpus=fuzz/corpus/${target%_fuzz}
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  if "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "$work" \
       >"$work.log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$work.log" | awk '{print $2}')
    echo "fuzz $target: ${runs:-?} runs in ${seconds}s, clean"
  else
    echo "fuzz $target: FAILED"; tail -n 60 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
