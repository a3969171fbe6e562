#!/bin/bash
# The Debian package as a user makes it from the tree: a Release build of the
# two programs, `cpack -G DEB`, the package unpacked into a scratch root with
# dpkg -x, and the programs, manual pages and example run or read from there.
# Usage: package_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
fail() { echo "FAILED: $*" >&2; exit 1; }
src=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
build=$work/build
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$src" -B "$build" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DTALMIR_TESTS=OFF -DTALMIR_BENCH=OFF >/dev/null
cmake --build "$build" -j4 --target talmir talmir-nlc >/dev/null
rm -f "$build"/talmir_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack -G DEB"

debs=("$build"/talmir_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single talmir_<version>_amd64.deb in $build"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "talmir_${version}_amd64.deb" ] || fail "file name $(basename "$deb") for version $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libncursesw6 libstdc++6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ $depends != *libasan* ]] || fail "a sanitizer build was packaged: $depends"

root=$work/root
rm -rf "$root"
dpkg -x "$deb" "$root"
for file in usr/bin/talmir usr/bin/talmir-nlc usr/share/man/man1/talmir.1 usr/share/man/man1/talmir-nlc.1 \
  usr/share/man/man5/talmir.cfg.5 usr/share/doc/talmir/examples/talmir.cfg; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
out=$("$root/usr/bin/talmir" --version)
[[ $out == "TALMIR ${version/\~/.}" ]] || fail "talmir --version says '$out' for package version $version"
"$root/usr/bin/talmir" --help | grep -q 'talmir(1)' || fail "--help does not point to the manual pages"
mandoc -T lint -W warning "$root/usr/share/man/man1/talmir.1" "$root/usr/share/man/man5/talmir.cfg.5" ||
  fail "installed manual pages"

# The example configuration is read as it stands, with its paths moved here.
conf=$work/conf
rm -rf "$conf"
mkdir -p "$conf/outb"
sed "s|/var/spool/ftn|$conf|g; s|/var/log/binkd|$conf|g" "$root/usr/share/doc/talmir/examples/talmir.cfg" \
  >"$conf/talmir.cfg"
(cd / && TALMIR=$conf "$root/usr/bin/talmir" LIST --json) | grep -qx '\[\]' || fail "LIST on the example"
[ ! -s "$conf/talmir.log" ] || ! grep -q "Unknown keyword" "$conf/talmir.log" || fail "example: $(cat "$conf/talmir.log")"
