#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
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
cmake --build "$build" --target VEKOrvoBaseServices VEKPlatform VEKOrvoScene vek_attribute_tool \
  vek_attribute_tool_man >/dev/null
build=$(cd "$build" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "consumer check: $*" >&2
  exit 1
}
# The project version, as project() sets it; the shared objects carry it, the SONAME its major.
version=$(sed -n 's/^  VERSION \([0-9]*\.[0-9]*\.[0-9]*\)$/\1/p' CMakeLists.txt)
major=${version%%.*}
[ -n "$version" ] || fail "no VERSION in project()"

echo "-- install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# Layout: the three libraries with their version links, the public headers only, the package
# files.
pc_file=$(find "$prefix" -name VEKOrvoBaseServices.pc)
[ -n "$pc_file" ] || fail "no VEKOrvoBaseServices.pc installed"
libdir=$(dirname "$(dirname "$pc_file")")
for library in VEKOrvoBaseServices VEKPlatform VEKOrvoScene; do
  [ -f "$libdir/lib$library.so.$version" ] || fail "lib$library.so.$version missing"
  [ "$(readlink "$libdir/lib$library.so.$major")" = "lib$library.so.$version" ] ||
    fail "lib$library.so.$major does not link to lib$library.so.$version"
  [ "$(readlink "$libdir/lib$library.so")" = "lib$library.so.$major" ] ||
    fail "lib$library.so does not link to lib$library.so.$major"
  soname=$(objdump -p "$libdir/lib$library.so.$version" | awk '$1 == "SONAME" { print $2 }')
  [ "$soname" = "lib$library.so.1" ] || fail "lib$library has SONAME '$soname'"
  [ -f "$libdir/pkgconfig/$library.pc" ] || fail "$library.pc missing"
  grep -qx 'License: MIT' "$libdir/pkgconfig/$library.pc" || fail "$library.pc names no licence"
done
grep -q 'VEKOrvoBaseServices_LICENSE "MIT"' "$libdir/cmake/VEKOrvoBaseServices/VEKOrvoBaseServicesConfig.cmake" ||
  fail "the CMake package names no licence"
for file in VEKOrvoBaseServicesConfig.cmake VEKOrvoBaseServicesConfigVersion.cmake \
  VEKOrvoBaseServicesTargets.cmake; do
  [ -f "$libdir/cmake/VEKOrvoBaseServices/$file" ] || fail "$file missing"
done
# The three imported targets require C++17 of their users.
[ "$(grep -c 'INTERFACE_COMPILE_FEATURES "cxx_std_17"' \
  "$libdir/cmake/VEKOrvoBaseServices/VEKOrvoBaseServicesTargets.cmake")" = 3 ] ||
  fail "the imported targets do not all three require cxx_std_17"
headers=$(cd "$prefix/include" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
# Every header of scene/ is public; of the module and the platform, these.
expected=$({
  printf '%s\n' ./VEKOrvoBaseServices/VEKOrvoBaseServices.h \
    ./VEKOrvoBaseServices/VEKOrvoBaseServicesVersion.h ./VEKPlatform/VEKLightXmlDocument.h \
    ./VEKPlatform/VEKLightXmlElement.h ./VEKPlatform/VEKLightXmlElementItf.h \
    ./VEKPlatform/VEKLightXmlParsedElement.h \
    ./VEKPlatform/VEKOrvoLightServices.h ./VEKPlatform/VEKPlatformExport.h \
    ./VEKPlatform/VEKResult.h ./VEKPlatform/VEKUnicodeString.h \
    ./VEKPlatform/VEKVisPropertiesValues.h ./VEKPlatform/VEKXmlStreamReader.h \
    ./VEKPlatform/VEKXmlStreamWriter.h ./VEKPlatform/VEKXmlTypes.h ./VEKPlatform/VEKXmlWriter.h
  for header in scene/*.h; do
    echo "./VEKOrvoScene/${header#scene/}"
  done
} | LC_ALL=C sort | tr '\n' ' ')
[ "$headers" = "$expected" ] || fail "installed headers differ: $headers"
grep -q "#define VEKORVOBASESERVICES_VERSION_TEXT \"$version\"" \
  "$prefix/include/VEKOrvoBaseServices/VEKOrvoBaseServicesVersion.h" ||
  fail "the installed version header does not give $version"

echo "-- the installed tool on the installed sample scene"
# Copied elsewhere first: the build and source trees must play no part.
for file in bin/vek_attribute_tool share/VEKOrvoBaseServices/scene.xml \
  share/man/man1/vek_attribute_tool.1.gz share/doc/VEKOrvoBaseServices/LICENSE \
  share/doc/VEKOrvoBaseServices/CHANGELOG.md share/doc/VEKOrvoBaseServices/format.md \
  share/doc/VEKOrvoBaseServices/attributes.xsd share/doc/VEKOrvoBaseServices/dump.schema.json \
  share/doc/VEKOrvoBaseServices/roundtrip.schema.json \
  share/doc/VEKOrvoBaseServices/diff.schema.json \
  share/doc/VEKOrvoBaseServices/edit.schema.json; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done
moved=$work/moved
cp -a "$prefix" "$moved"
tool_out=$(cd / && "$moved/bin/vek_attribute_tool" dump) ||
  fail "the installed tool failed on its sample scene"
grep -q "^$moved/share/VEKOrvoBaseServices/scene.xml: 12 attribute elements" <<<"$tool_out" ||
  fail "the installed tool did not read the installed sample scene: $(head -1 <<<"$tool_out")"
LD_TRACE_LOADED_OBJECTS=1 "$moved/bin/vek_attribute_tool" | grep -q "$moved/.*libVEKOrvoBaseServices.so.$major" ||
  fail "the installed tool does not load the libraries beside it"
[ "$("$moved/bin/vek_attribute_tool" --version)" = \
  "vek_attribute_tool (VEKOrvoBaseServices) $version" ] || fail "the tool gives another version"
grep -q '^\.SH OPTIONS' <<<"$(gzip -dc "$moved/share/man/man1/vek_attribute_tool.1.gz")" ||
  fail "the man page does not describe the commands"

# The consumer sets no C++ standard and asserts C++17: built with the compiler set to C++14
# (older compilers' default), it passes only if the libraries' targets raise it.
cxx14=-DCMAKE_CXX_FLAGS=-std=c++14

echo "-- find_package on the installed package"
cmake -S tests/consumer -B "$work/installed" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "$cxx14" \
  >/dev/null
cmake --build "$work/installed" >/dev/null
[ "$("$work/installed/vek_consumer" | tail -n 2 | head -n 1)" = "consumer: version $version" ] ||
  fail "the version macros do not give $version"
# The program must have run against the installed libraries, not the build tree's.
for library in VEKOrvoBaseServices VEKOrvoScene; do
  LD_TRACE_LOADED_OBJECTS=1 "$work/installed/vek_consumer" | grep -q "$libdir/lib$library.so.1" ||
    fail "the find_package build does not load the installed lib$library"
done

echo "-- find_package refuses another major version"
if cmake -S tests/consumer -B "$work/version" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DVEK_REQUIRED_VERSION=2.0 >"$work/version.log" 2>&1; then
  fail "find_package(VEKOrvoBaseServices 2.0) accepted version 1"
fi
grep -q "version: $version" "$work/version.log" || fail "find_package 2.0 failed for another reason"

echo "-- pkg-config on the installed package"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
for library in VEKPlatform VEKOrvoScene; do
  [ "$(pkg-config --modversion VEKOrvoBaseServices)" = "$(pkg-config --modversion $library)" ] ||
    fail "$library.pc and VEKOrvoBaseServices.pc disagree on the version"
done
# The scene library's file requires the other two, so that it alone gives every flag.
read -r -a flags <<<"$(pkg-config --cflags --libs VEKOrvoScene)"
pc_libdir=$(pkg-config --variable=libdir VEKOrvoBaseServices)
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror tests/consumer/consumer.cpp "${flags[@]}" \
  -Wl,-rpath,"$pc_libdir" -o "$work/vek_consumer_pc"
"$work/vek_consumer_pc" >/dev/null
# Each installed header compiles on its own, with nothing included before it.
for header in $headers; do
  echo "#include \"${header##*/}\"" |
    c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x c++ "${flags[@]}" - ||
    fail "$header does not compile on its own"
done

echo "-- find_package on the build tree"
cmake -S tests/consumer -B "$work/build-tree" -G Ninja "$cxx14" \
  -DVEKOrvoBaseServices_DIR="$build" >/dev/null
cmake --build "$work/build-tree" >/dev/null
"$work/build-tree/vek_consumer" >/dev/null

echo "-- add_subdirectory of the checkout"
cmake -S tests/consumer -B "$work/subdirectory" -G Ninja -DVEK_SOURCE_DIR="$root" "$cxx14" \
  >/dev/null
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
