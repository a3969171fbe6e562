#!/usr/bin/env bash
# The build's layer check must refuse an include of a folder above and accept
# one of a folder below.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include "app/menus.h"\n' > "$work/up.cpp"
printf '#include "platform/files.h"\n#include "core/log.h"\n' > "$work/down.cpp"
if cmake -DFOLDER=core -DALLOWED=platform "-DSOURCES=$work/up.cpp" -DSTAMP="$work/up.stamp" -P "$script" 2>"$work/err"; then
  echo "an upward include passed the check"; exit 1
fi
grep -q 'includes app/, which lies above core/' "$work/err" || { cat "$work/err"; exit 1; }
[ ! -e "$work/up.stamp" ] || { echo "stamp written for a failed check"; exit 1; }
cmake -DFOLDER=core -DALLOWED=platform "-DSOURCES=$work/down.cpp" -DSTAMP="$work/down.stamp" -P "$script" || exit 1
[ -e "$work/down.stamp" ] || { echo "no stamp for a passed check"; exit 1; }
echo ok
