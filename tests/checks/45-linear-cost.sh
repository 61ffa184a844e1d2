#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hostile shapes of input cost work in proportion to their size: each class of
# tests/robustness/hostile_cost.cpp is read at two sizes, N and 4N, under callgrind, counting
# only the instructions of the reading (VEKMeasured); four times the input may cost at most
# VEK_COST_BOUND (default 6) times the instructions. Instructions, unlike times, are the same on
# a busy machine. cmake/run-tests.sh has built the release preset before this runs; on its own,
# the script builds it first.
#   VEK_COST_BUILD_DIR  build folder (default build/release)
#   VEK_COST_SIZE       N (default 16384)
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${VEK_COST_BUILD_DIR:-build/release}"
size="${VEK_COST_SIZE:-16384}"
bound="${VEK_COST_BOUND:-6}"
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target hostile_cost >/dev/null
program="$build/tests/robustness/hostile_cost"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions of VEKMeasured for class $1 at size $2, and of the threads a comparison of
# scenes reads each scene on.
instructions() {
  valgrind --tool=callgrind --toggle-collect='*VEKMeasured*' --toggle-collect='*Feed::Produce*' \
    --callgrind-out-file="$work/out" \
    "$program" "$1" "$2" >/dev/null 2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

mapfile -t classes < <("$program" 2>&1 | sed -n 's/^classes: *//p' | tr ' ' '\n')
failed=0
for class in "${classes[@]}"; do
  small=$(instructions "$class" "$size")
  large=$(instructions "$class" $((4 * size)))
  if [ -z "$small" ] || [ -z "$large" ] || [ "$small" -eq 0 ]; then
    echo "cost $class: no count (log: $(tail -n 3 "$work/log"))"
    failed=1
    continue
  fi
  ratio=$(awk -v a="$small" -v b="$large" 'BEGIN { printf "%.2f", b / a }')
  verdict=ok
  if awk -v r="$ratio" -v m="$bound" 'BEGIN { exit !(r > m) }'; then
    verdict="OUT OF PROPORTION (bound $bound)"
    failed=1
  fi
  printf 'cost %-28s %12s at %s, %12s at %s: x%s %s\n' "$class" "$small" "$size" "$large" \
    $((4 * size)) "$ratio" "$verdict"
done
[ ${#classes[@]} -gt 0 ] || { echo "no classes from $program"; exit 1; }
exit $failed
