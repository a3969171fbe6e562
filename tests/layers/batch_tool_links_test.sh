#!/usr/bin/env bash
# The nodelist compiler runs from cron: it must load no terminal library and
# carry no screen code. The program itself must show both, or the checks
# below would prove nothing.
set -u
nlc=$1
talmir=$2
terminal_libs='libncurses|libtinfo'
screen_code='talmir::ui::|talmir::platform::initConsole'

ldd "$talmir" | grep -Eq "$terminal_libs" || { echo "ldd finds no terminal library in $talmir"; exit 1; }
nm -C "$talmir" | grep -Eq "$screen_code" || { echo "nm finds no screen code in $talmir"; exit 1; }

if ldd "$nlc" | grep -E "$terminal_libs"; then
  echo "talmir-nlc loads a terminal library"; exit 1
fi
found=$(nm -C "$nlc" | grep -E "$screen_code" | head -5)
if [ -n "$found" ]; then
  echo "$found"; echo "talmir-nlc carries screen code"; exit 1
fi
echo ok
