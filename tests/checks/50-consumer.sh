#!/usr/bin/env bash
# Installs the release build into a temporary prefix, checks what was installed, then builds and
# runs tests/consumer, a program outside the tree, four ways: find_package on the installed
# package, pkg-config on it, find_package on the build tree, and add_subdirectory of the
# checkout. VEK_BUILD_DIR names the build to install (default build/release, configured with the
# release preset when missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${VEK_BUILD_DIR:-build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target VEKOrvoBaseServices VEKPlatform >/dev/null
build=$(cd "$build" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "consumer check: $*" >&2
  exit 1
}

echo "-- install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# Layout: both libraries with their version links, the public headers only, the package files.
pc_file=$(find "$prefix" -name VEKOrvoBaseServices.pc)
[ -n "$pc_file" ] || fail "no VEKOrvoBaseServices.pc installed"
libdir=$(dirname "$(dirname "$pc_file")")
for library in VEKOrvoBaseServices VEKPlatform; do
  [ -f "$libdir/lib$library.so.1.0.0" ] || fail "lib$library.so.1.0.0 missing"
  [ "$(readlink "$libdir/lib$library.so.1")" = "lib$library.so.1.0.0" ] ||
    fail "lib$library.so.1 does not link to lib$library.so.1.0.0"
  [ "$(readlink "$libdir/lib$library.so")" = "lib$library.so.1" ] ||
    fail "lib$library.so does not link to lib$library.so.1"
  soname=$(objdump -p "$libdir/lib$library.so.1.0.0" | awk '$1 == "SONAME" { print $2 }')
  [ "$soname" = "lib$library.so.1" ] || fail "lib$library has SONAME '$soname'"
  [ -f "$libdir/pkgconfig/$library.pc" ] || fail "$library.pc missing"
done
for file in VEKOrvoBaseServicesConfig.cmake VEKOrvoBaseServicesConfigVersion.cmake \
  VEKOrvoBaseServicesTargets.cmake; do
  [ -f "$libdir/cmake/VEKOrvoBaseServices/$file" ] || fail "$file missing"
done
headers=$(cd "$prefix/include" && find . -type f | sort | tr '\n' ' ')
expected="./VEKOrvoBaseServices/VEKOrvoBaseServices.h ./VEKPlatform/VEKLightXmlDocument.h \
./VEKPlatform/VEKLightXmlElement.h ./VEKPlatform/VEKLightXmlElementItf.h \
./VEKPlatform/VEKOrvoLightServices.h ./VEKPlatform/VEKPlatformExport.h \
./VEKPlatform/VEKResult.h ./VEKPlatform/VEKUnicodeString.h \
./VEKPlatform/VEKVisPropertiesValues.h "
[ "$headers" = "$expected" ] || fail "installed headers differ: $headers"

echo "-- find_package on the installed package"
cmake -S tests/consumer -B "$work/installed" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/installed" >/dev/null
"$work/installed/vek_consumer" >/dev/null
# The program must have run against the installed libraries, not the build tree's.
LD_TRACE_LOADED_OBJECTS=1 "$work/installed/vek_consumer" | grep -q "$libdir/libVEKOrvoBaseServices.so.1" ||
  fail "the find_package build does not load the installed module"

echo "-- find_package refuses another major version"
if cmake -S tests/consumer -B "$work/version" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DVEK_REQUIRED_VERSION=2.0 >"$work/version.log" 2>&1; then
  fail "find_package(VEKOrvoBaseServices 2.0) accepted version 1"
fi
grep -q 'version: 1.0.0' "$work/version.log" || fail "find_package 2.0 failed for another reason"

echo "-- pkg-config on the installed package"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion VEKOrvoBaseServices)" = "$(pkg-config --modversion VEKPlatform)" ] ||
  fail "the two pkg-config files disagree on the version"
read -r -a flags <<<"$(pkg-config --cflags --libs VEKOrvoBaseServices)"
pc_libdir=$(pkg-config --variable=libdir VEKOrvoBaseServices)
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/consumer/consumer.cpp "${flags[@]}" \
  -Wl,-rpath,"$pc_libdir" -o "$work/vek_consumer_pc"
"$work/vek_consumer_pc" >/dev/null

echo "-- find_package on the build tree"
cmake -S tests/consumer -B "$work/build-tree" -G Ninja \
  -DVEKOrvoBaseServices_DIR="$build" >/dev/null
cmake --build "$work/build-tree" >/dev/null
"$work/build-tree/vek_consumer" >/dev/null

echo "-- add_subdirectory of the checkout"
cmake -S tests/consumer -B "$work/subdirectory" -G Ninja -DVEK_SOURCE_DIR="$root" >/dev/null
cmake --build "$work/subdirectory" >/dev/null
"$work/subdirectory/vek_consumer" >/dev/null
# As a sub-project the library adds no install rules, tests or examples of its own.
cmake --install "$work/subdirectory" --prefix "$work/subdirectory-prefix" >/dev/null
[ -z "$(find "$work/subdirectory-prefix" -type f 2>/dev/null)" ] ||
  fail "add_subdirectory use installs files"
if grep -q '^BUILD_TESTING:' "$work/subdirectory/CMakeCache.txt"; then
  fail "add_subdirectory use enables the library's tests"
fi

echo "consumer check passed"
