#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Holds the three shared libraries to their lists of exports, cmake/<library>.exports, symbol for
# symbol, from two sides: the dynamic symbol table must be the list (nothing missing, nothing
# more), and so must the project's names that the export macros make visible in the library's
# object files, so that a name marked in a header but left out of the list fails too. Standard
# library instantiations, which the compiler makes visible on its own, are left out of the
# second comparison; the version script made from the list keeps them out of the first.
# VEK_BUILD_DIR names the build to inspect (default build/release, configured with the release
# preset when missing). The names are those nm -DC gives on 64-bit Linux with libstdc++;
# std::string is written short, as in the lists.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VEK_BUILD_DIR:-build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target VEKOrvoBaseServices VEKPlatform VEKOrvoScene >/dev/null

# Demangled names on standard input, std::string written short, one a line, sorted.
normalised() {
  c++filt |
    sed 's/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g' |
    LC_ALL=C sort -u
}

# The names of the list `exports`, without its comments and blank lines.
listed() {
  sed -E 's/^[[:space:]]+//; s/[[:space:]]+$//' "$1" | grep -vE '^(#|$)' | LC_ALL=C sort -u
}

# The defined dynamic symbols of the shared object `library`.
exported() {
  nm -D --defined-only "$1" | awk '{ print $3 }' | normalised
}

# The project's names that the object files listed in `objects` define with default visibility:
# the VEK types and functions, the marker, the vocabulary constants, and the type information
# and virtual tables of the VEK classes. A VEK type followed by anything but a member, `(` or
# the end is the return type of a standard library template (`VEKLightXmlElement::Children&
# std::vector<...>::emplace_back`, in a debug build), which is not the project's.
marked() {
  xargs -d '\n' readelf -sW <"$1" |
    awk '($5 == "GLOBAL" || $5 == "WEAK") && $6 == "DEFAULT" && $7 != "UND" { print $8 }' |
    normalised |
    grep -E '^(VEK[A-Za-z0-9_:~]*(\[abi:cxx11\])?(\(|::operator|$)|VALMORA_[A-Za-z0-9_]*$|[A-Z][A-Z0-9_]*_S$|(typeinfo|typeinfo name|vtable) for VEK)' ||
    true
}

# Compares `actual` with the list `expected`; `what` says what `actual` holds.
compare() {
  local name=$1 expected=$2 actual=$3 what=$4
  if [ "$expected" != "$actual" ]; then
    echo "symbol check: $name: $what differ from cmake/$name.exports (< listed only, > $what only):" >&2
    diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' >&2 || true
    return 1
  fi
}

status=0
# Checks the library `name`, built in the folder `dir` of the build.
check() {
  local name=$1 library=$build/$2/lib$1.so objects=$build/exports/$1.objects expected ok=1
  [ -f "$objects" ] || { echo "symbol check: no $objects; configure $build again" >&2; exit 1; }
  expected=$(listed "cmake/$name.exports")
  compare "$name" "$expected" "$(exported "$library")" "the dynamic symbols" || ok=0
  compare "$name" "$expected" "$(marked "$objects")" "the names the export macro marks" || ok=0
  if [ "$ok" = 1 ]; then
    echo "$(basename "$library"): $(echo "$expected" | wc -l) symbols, as listed"
  else
    status=1
  fi
}

check VEKOrvoBaseServices src
check VEKPlatform platform
check VEKOrvoScene scene
exit "$status"
