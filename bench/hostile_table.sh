#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hostile inputs against one or more builds, as a markdown table: each class of input is made at
# two sizes (bench/VEKHostileGen.cpp) and given to the build's vek_attribute_tool, or to a small
# driver of the platform's calls (bench/VEKHostileDriver.cpp, compiled here against each build's
# own headers and library), under GNU time: wall seconds and peak RSS, and the exit status when
# it is not 0. Every run has its address space capped (VEK_HOSTILE_CAP_MB, default 6144) and a
# time limit (VEK_HOSTILE_LIMIT seconds, default 30; 10 for the chunk sizes), so that an input
# that once took gigabytes or never ended stops with "out of memory" or "no end".
#   bash bench/hostile_table.sh before=/tmp/old/build after=build/release
# A build is a configured and built folder (the tool and the platform library at least); its
# source tree is the one its CMakeCache.txt names. Output: the table on standard output.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
[ $# -gt 0 ] || set -- "after=build/release"
cap_mb=${VEK_HOSTILE_CAP_MB:-6144}
limit=${VEK_HOSTILE_LIMIT:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VEK_HOSTILE_CACHE=$work # colliding names are found once for each size

c++ -O2 -std=c++17 bench/VEKHostileGen.cpp -o "$work/gen" || exit 1
labels=()
for arg in "$@"; do
  label=${arg%%=*}
  build=${arg#*=}
  source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
  if [ ! -x "$build/tool/vek_attribute_tool" ] || [ -z "$source" ]; then
    echo "hostile_table: $build holds no built tool or names no source tree" >&2
    exit 1
  fi
  c++ -O2 -std=c++17 -I"$source/platform" bench/VEKHostileDriver.cpp -L"$build/platform" \
    -lVEKPlatform -Wl,-rpath,"$(cd "$build/platform" && pwd)" -o "$work/driver.$label" || exit 1
  ln -s "$(cd "$build/tool" && pwd)/vek_attribute_tool" "$work/tool.$label"
  labels+=("$label")
done

# The cell of one run: `run LABEL SECONDS COMMAND...` with "tool" or "driver" as its first word.
run() {
  local label=$1 seconds=$2 what=$3
  shift 3
  local status
  (
    ulimit -v $((cap_mb * 1024))
    exec /usr/bin/time -f '%e %M' -o "$work/time" timeout -s KILL "$seconds" \
      "$work/$what.$label" "$@" >/dev/null 2>"$work/err"
  )
  status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    printf 'no end in %s s' "$seconds"
    return
  fi
  local figures
  figures=$(tail -n 1 "$work/time" 2>/dev/null)
  local cell
  cell=$(awk '{ printf "%.2f s, %.0f MB", $1, $2 / 1024 }' <<<"$figures")
  if grep -qi 'bad_alloc\|out of memory\|cannot allocate' "$work/err"; then
    cell="$cell, out of memory"
  fi
  [ "$status" -eq 0 ] || cell="$cell, exit $status"
  printf '%s' "$cell"
}

# One row: `row CLASS SHAPE SMALL LARGE SECONDS COMMAND...`; FILE in COMMAND stands for the input.
row() {
  local class=$1 shape=$2 small=$3 large=$4 seconds=$5
  shift 5
  local cells=() n
  for n in "$small" "$large"; do
    "$work/gen" "$shape" "$n" >"$work/input.xml"
    local args=() arg i=0
    for arg in "$@"; do
      args+=("${arg/#FILE/$work/input.xml}")
    done
    for label in "${labels[@]}"; do
      cells[i]+="${cells[i]:+ / }$(run "$label" "$seconds" "${args[@]}")"
      i=$((i + 1))
    done
    rm -f "$work/input.xml"
  done
  printf '| %s | %s / %s |' "$class" "$small" "$large"
  printf ' %s |' "${cells[@]}"
  printf '\n'
}

# A row of a check of the tool's output: the exit status, or what the check says.
check_row() {
  local class=$1
  shift
  printf '| %s | - |' "$class"
  for label in "${labels[@]}"; do
    printf ' %s |' "$("$@" "$label")"
  done
  printf '\n'
}
status_into_full() {
  local label=$1
  shift
  "$work/tool.$label" "$@" >/dev/full 2>/dev/null
  printf 'exit %s' "$?"
}
dump_not_well_formed_into_full() {
  "$work/gen" not-well-formed 1 >"$work/bad.xml"
  status_into_full "$1" dump "$work/bad.xml"
}
version_into_full() { status_into_full "$1" --version; }
help_into_full() { status_into_full "$1" help; }
preview_of_odd_name() {
  local name
  name="$work/a"$'\x01'"b"$'\xff'".xml"
  "$work/gen" lines 10 >"$name"
  if "$work/tool.$1" preview "$name" 2>/dev/null | xmllint --noout - 2>/dev/null; then
    printf 'well-formed SVG'
  else
    printf 'SVG not well-formed'
  fi
}

header=$(printf ' %s |' "${labels[@]}")
printf '| class | n |%s\n' "$header"
printf '|---|---|'
printf -- '---|%.0s' "${labels[@]}"
printf '\n'
row "hash flooding: attribute names on one element (dump)" colliding-attributes 4096 16384 "$limit" tool dump FILE
row "hash flooding: sibling names (dump)" colliding-siblings 4096 16384 "$limit" tool dump FILE
row "hash flooding: entity names (dump)" colliding-entities 4096 16384 "$limit" tool dump FILE
row "hash flooding: Parse of colliding attribute names" colliding-attributes 4096 16384 "$limit" driver parse FILE
row "hash flooding: SetAttribute of names of one hash" names-of-one-hash 16384 65536 "$limit" driver set-attribute FILE
row "amplification: a 1 MiB literal default on n elements (Parse)" default-literal 300 3000 "$limit" driver parse FILE
row "amplification: a 7 MiB default of references on n elements (Parse)" default-entities 10 100 "$limit" driver parse FILE
row "amplification: a 1 MB entity n times in one value (dump)" entity-in-value 9 90 "$limit" tool dump FILE
row "quadratic DTD: a default for each of n types, each used once (dump)" dtd-default-per-type 4096 16384 "$limit" tool dump FILE
row "quadratic DTD: n declarations of one type, one with a default (dump)" dtd-one-default-among-many 4096 16384 "$limit" tool dump FILE
row "streaming memory: n distinct element names (dump)" distinct-names 1000000 4000000 "$limit" tool dump FILE
row "streaming memory: n open ancestors (dump)" nesting 250000 1000000 "$limit" tool dump FILE
row "streaming memory: n attributes on one element (roundtrip)" attributes 250000 1000000 "$limit" tool roundtrip FILE
row "streaming memory: n elements skipped for their type (dump)" skipped 250000 1000000 "$limit" tool dump FILE
row "tool paths: an owner of 100·n bytes over n elements (dump)" long-owner 2000 8000 "$limit" tool dump FILE
row "tool paths: an attribute element at each of n levels (dump)" deep-paths 2000 8000 "$limit" tool dump FILE
row "tool paths: the same (roundtrip --json)" deep-paths 2000 8000 "$limit" tool roundtrip --json FILE
row "preview: an owner of 1 MB for each of n elements" preview-owners 50 200 "$limit" tool preview FILE
row "preview: --rows 2^64-1 over n elements" lines 5000 20000 "$limit" tool preview --rows 18446744073709551615 FILE
row "SetChunkSize(2^64-1), then a stream read of n elements" lines 1000 10000 10 driver chunk 18446744073709551615 FILE
row "SetChunkSize(2^40), then a stream read of n elements" lines 1000 10000 10 driver chunk 1099511627776 FILE
check_row "output: dump of a text not well-formed into a full disk (3 wanted)" dump_not_well_formed_into_full
check_row "output: --version into a full disk (3 wanted)" version_into_full
check_row "output: help into a full disk (3 wanted)" help_into_full
check_row "output: preview of a file named with a control byte and a byte not UTF-8" preview_of_odd_name
