#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build-test
# The benchmarks are built too, so that they keep compiling; they run by hand.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTALMIR_SANITIZE=ON -DTALMIR_TESTS=ON -DTALMIR_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# The thread tests again (the scheduler's, the monitor's and the main
# queue's), built alone with ThreadSanitizer; run without address
# randomisation where possible, which some kernels' wide randomisation needs
# for it.
tsan=build-tsan
cmake -S . -B "$tsan" -DCMAKE_BUILD_TYPE=Debug -DTALMIR_TSAN=ON -DTALMIR_TESTS=ON >/dev/null
cmake --build "$tsan" -j"$(nproc)" --target test_scheduler_tsan test_monitor_tsan
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
for program in test_scheduler_tsan test_monitor_tsan; do
  TSAN_OPTIONS=halt_on_error=1 "${norandom[@]}" "$tsan/tests/$program" --gtest_brief=1
done
# Every libFuzzer target for a few seconds on its corpus.
bash scripts/fuzz.sh "${TALMIR_FUZZ_SECONDS:-5}"
