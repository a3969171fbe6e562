#!/usr/bin/env bash
# The build's include check must refuse an include of a folder the library
# did not declare and accept one it did, whatever the two folders' places.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# folder | declared folders | the source's includes | pass or refuse
cases=(
  'core|platform|#include "app/menus.h"|refuse'
  'core|platform|#include "platform/files.h"\n#include "core/log.h"|pass'
  'history|config;core;ftn;platform|#include "scheduler/scheduler_thread.h"|refuse'
  'history|config;core;ftn;platform|#include "ui/window.h"|refuse'
  'monitor|config;core;ftn;history;platform|#include "history/session_record.h"|pass'
  'commands|history|  #  include "outbound/scanner.h"|refuse'
  'app|ui|#include <vector>\n#include "ui/window.h"|pass'
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r folder declared includes expected <<<"$entry"
  n=$((n + 1))
  printf "$includes\n" >"$work/$n.cpp"
  if cmake -DFOLDER="$folder" "-DALLOWED=$declared" "-DSOURCES=$work/$n.cpp" -DSTAMP="$work/$n.stamp" \
       -P "$script" 2>"$work/$n.err"; then
    outcome=pass
  else
    outcome=refuse
  fi
  if [ "$outcome" != "$expected" ]; then
    echo "case $n ($folder including: $includes): expected $expected, got $outcome"; cat "$work/$n.err"; failed=1
  elif [ "$outcome" = refuse ]; then
    grep -q "which $folder/ does not declare" "$work/$n.err" || { echo "case $n: no reason given"; cat "$work/$n.err"; failed=1; }
    [ ! -e "$work/$n.stamp" ] || { echo "case $n: stamp written for a refused check"; failed=1; }
  else
    [ -e "$work/$n.stamp" ] || { echo "case $n: no stamp for a passed check"; failed=1; }
  fi
done
[ "$failed" = 0 ] && echo ok
exit "$failed"
