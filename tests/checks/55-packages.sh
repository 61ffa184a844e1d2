#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages with the deb preset and CPack, holds them to what they must carry
# (their names and versions, the dependencies between them, a copyright file and change log
# each, no file in two packages), to lintian and to apt (a simulated installation), unpacks them
# into a scratch root with dpkg -x, and there builds and runs tests/consumer (find_package and
# pkg-config), the tool on its sample scene and the Python module.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}
version=$(sed -n 's/^  VERSION \([0-9]*\.[0-9]*\.[0-9]*\)$/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no VERSION in project()"
runtime=libvekorvobaseservices1

echo "-- build the packages"
cmake --preset deb >/dev/null
cmake --build --preset deb >/dev/null
cpack --preset deb -B "$work/debs" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
debs=$(cd "$work/debs" && ls -- *.deb | LC_ALL=C sort | tr '\n' ' ')
arch=$(dpkg --print-architecture)
expected="libvekorvobaseservices-dev_${version}_$arch.deb ${runtime}_${version}_$arch.deb"
expected+=" python3-vekorvo_${version}_$arch.deb vek-attribute-tool_${version}_$arch.deb"
expected+=" vekorvobaseservices-doc_${version}_all.deb "
[ "$debs" = "$expected" ] || fail "packages built: $debs"
ls -s --block-size=K "$work/debs"/*.deb | sed "s|$work/debs/||"

echo "-- what the packages declare"
field() { dpkg-deb -f "$work/debs/$1"_*.deb "$2"; }
for package in libvekorvobaseservices-dev vek-attribute-tool python3-vekorvo; do
  grep -qF "$runtime (= $version)" <<<"$(field $package Depends)" ||
    fail "$package does not depend on $runtime of its own version: $(field $package Depends)"
done
# The C++ runtime comes from dpkg-shlibdeps; the extension is built for one minor version.
grep -q 'libstdc++6 (>= ' <<<"$(field $runtime Depends)" || fail "$runtime: no libstdc++6 dependency"
read -r major minor < <(/usr/bin/python3 -c 'import sys; print(*sys.version_info[:2])')
grep -qF "python3 (>= $major.$minor), python3 (<< $major.$((minor + 1)))" \
  <<<"$(field python3-vekorvo Depends)" || fail "python3-vekorvo does not depend on python3 $major.$minor"
# What a program built against these libraries will depend on.
shlibs=$(dpkg-deb --ctrl-tarfile "$work/debs/$runtime"_*.deb | tar -xO ./shlibs 2>/dev/null) ||
  fail "$runtime has no shlibs file"
for library in VEKOrvoBaseServices VEKPlatform VEKOrvoScene; do
  grep -qx "lib$library 1 $runtime (>= $version)" <<<"$shlibs" || fail "shlibs lacks lib$library"
done

# No path in two packages: dpkg would refuse to install the second.
for deb in "$work/debs"/*.deb; do
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }'
done | LC_ALL=C sort | uniq -d >"$work/shared"
[ ! -s "$work/shared" ] || fail "files in two packages: $(tr '\n' ' ' <"$work/shared")"

echo "-- lintian"
# Each exception is an override with its reason, in cmake/debian/<package>.lintian-overrides.
if ! lintian --display-info --fail-on error,warning,info "$work/debs"/*.deb >"$work/lintian.log" 2>&1; then
  grep -v 'running with root privileges' "$work/lintian.log" >&2
  fail "lintian reports the hints above"
fi

echo "-- apt resolves their dependencies (simulated installation)"
apt-get install --simulate --no-install-recommends "$work/debs"/*.deb >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  fail "apt cannot install the packages"
}

echo "-- unpack into a scratch root"
root=$work/root
for deb in "$work/debs"/*.deb; do
  dpkg -x "$deb" "$root"
done
for deb in "$work/debs"/*.deb; do
  package=$(dpkg-deb -f "$deb" Package)
  copyright=$root/usr/share/doc/$package/copyright
  [ -f "$copyright" ] || fail "$package has no copyright file"
  head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "$package: the copyright file is not in the machine-readable format"
  grep -q '^License: Expat$' "$copyright" && grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" ||
    fail "$package: the copyright file lacks the licence"
  changelog=$(gzip -dc "$root/usr/share/doc/$package/changelog.gz")
  grep -q "^vekorvobaseservices ($version) " <<<"$changelog" ||
    fail "$package: no change log of version $version"
done
pc_file=$(find "$root" -name VEKOrvoScene.pc)
[ -n "$pc_file" ] || fail "no VEKOrvoScene.pc in the packages"
libdir=$(dirname "$(dirname "$pc_file")")

echo "-- the consumer against the unpacked packages"
cmake -S tests/consumer -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
cmake --build "$work/consumer" >/dev/null
[ "$("$work/consumer/vek_consumer" | tail -n 2 | head -n 1)" = "consumer: version $version" ] ||
  fail "the consumer built with find_package does not give version $version"
LD_TRACE_LOADED_OBJECTS=1 "$work/consumer/vek_consumer" | grep -q "$libdir/libVEKOrvoScene.so.1" ||
  fail "the consumer does not load the unpacked libVEKOrvoScene"
read -r -a flags <<<"$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs VEKOrvoScene)"
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/consumer/consumer.cpp "${flags[@]}" \
  -o "$work/vek_consumer_pc"
LD_LIBRARY_PATH=$libdir "$work/vek_consumer_pc" >/dev/null

echo "-- the tool and the module from the unpacked packages"
# The packages set no search path: the loader finds the libraries in /usr/lib/<triplet> once
# installed, here through LD_LIBRARY_PATH.
export LD_LIBRARY_PATH=$libdir
tool_out=$(cd / && "$root/usr/bin/vek_attribute_tool" dump) || fail "the tool failed on its sample scene"
grep -q "^$root/usr/share/VEKOrvoBaseServices/scene.xml: 12 attribute elements" <<<"$tool_out" ||
  fail "the tool did not read its sample scene: $(head -n 1 <<<"$tool_out")"
grep -q '^\.SH OPTIONS' <<<"$(gzip -dc "$root/usr/share/man/man1/vek_attribute_tool.1.gz")" ||
  fail "the man page does not describe the commands"
count=$(cd / && PYTHONPATH=$root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -c '
import sys, vekorvo
assert vekorvo.__file__.startswith(sys.argv[1]), vekorvo.__file__
print(sum(1 for _ in vekorvo.read_scene(sys.argv[2])))
' "$root" "$root/usr/share/VEKOrvoBaseServices/scene.xml") || fail "the module failed"
[ "$count" = 12 ] || fail "the module read $count attribute elements of the sample scene, not 12"

echo "package check passed"
