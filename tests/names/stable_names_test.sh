#!/usr/bin/env bash
# Every registered test has a name that stays the same from build to build:
# a parameter printed as its bytes (pointers among them) would not.
set -u
listed=$(ctest --test-dir "$1" -N 2>&1) || { echo "$listed"; exit 1; }
if grep -E 'byte object <|0x[0-9a-f]{8,}' <<<"$listed"; then
  echo "test names above carry bytes of their parameters: give the parameter a PrintTo"
  exit 1
fi
echo ok
