#!/usr/bin/env bash
# Writes a demo configuration and outbound into the directory given.
set -euo pipefail
dir=${1:?usage: make-demo.sh DIR}
rm -rf "$dir"
mkdir -p "$dir/outbound" "$dir/log"
cat > "$dir/talmir.cfg" <<CFG
; TALMIR demo configuration
outbound $dir/outbound
adress 2:450/100
logfile $dir/log/talmir.log
rescan $dir/outbound/rescan.flg
domain 1-6 fidonet outbound fidonet
BinkleyMode
CFG
