# Shared by the bench scripts (sourced from the repository's root): the
# program to measure, the floor helper, the median of a column of numbers (or
# of its arguments), and a ratio of two figures.
# Sets TALMIR_BIN (built Release in build-bench when not given) and FLOOR;
# BENCH_DIR is made if it does not exist yet.
BUILD=build-bench
if [ -z "${TALMIR_BIN:-}" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTALMIR_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j4 --target talmir >/dev/null
  TALMIR_BIN=$PWD/$BUILD/talmir
fi
mkdir -p "$BUILD" "$BENCH_DIR"
FLOOR=$PWD/$BUILD/floor
cc -O2 -o "$FLOOR" bench/floor/floor.c

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# The median of its arguments.
m() { printf '%s\n' "$@" | median; }
# a / b with two decimals, 0 when b is 0.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }
