#!/usr/bin/env bash
# Builds TALMIR, generates the demo configuration and outbound into a scratch
# directory and starts TALMIR on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DTALMIR_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
demo=${TALMIR_DEMO_DIR:-${TMPDIR:-/tmp}/talmir-demo}
bash demo/make-demo.sh "$demo" "$PWD/build/talmir-nlc"
cd "$demo"
exec "$OLDPWD/build/talmir" "$@"
