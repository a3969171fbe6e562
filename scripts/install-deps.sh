#!/usr/bin/env bash
# Installs what building, running and testing TALMIR needs (Debian 12, as root).
set -euo pipefail
packages=(g++ cmake make pkg-config python3 mandoc dpkg-dev libncurses-dev zlib1g-dev libgtest-dev libgmock-dev googletest
          libbenchmark-dev tmux binkd ncurses-term clang libclang-rt-14-dev
          crashmail ifcico zip unzip arj arc lhasa unar jlha-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
