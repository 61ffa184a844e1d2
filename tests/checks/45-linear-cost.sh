#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hostile shapes of input cost work in proportion to their size: each class of
# tests/robustness/hostile_cost.cpp is read at two sizes, N and 4N, under callgrind, counting
# only the instructions of the reading (VEKMeasured); four times the input may cost at most
# VEK_COST_BOUND (default 6) times the instructions. Instructions, unlike times, are the same on
# a busy machine. The Python module's read_scene and read_scene_table likewise, on generated
# scenes of N and 4N objects, counting only the module's reading (the table's whole call; each
# item the iterator gives). cmake/run-tests.sh has built the release preset before this runs;
# on its own, the script builds it first.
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
cmake --build "$build" --target hostile_cost _vekorvo >/dev/null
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

# Judges the counts $2 at N and $3 at 4N of what $1 names, and says so.
failed=0
judge() {
  if [ -z "$2" ] || [ -z "$3" ] || [ "$2" -eq 0 ]; then
    echo "cost $1: no count (log: $(tail -n 3 "$work/log"))"
    failed=1
    return
  fi
  local ratio verdict=ok
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", b / a }')
  if awk -v r="$ratio" -v m="$bound" 'BEGIN { exit !(r > m) }'; then
    verdict="OUT OF PROPORTION (bound $bound)"
    failed=1
  fi
  printf 'cost %-28s %12s at %s, %12s at %s: x%s %s\n' "$1" "$2" "$size" "$3" $((4 * size)) \
    "$ratio" "$verdict"
}

mapfile -t classes < <("$program" 2>&1 | sed -n 's/^classes: *//p' | tr ' ' '\n')
for class in "${classes[@]}"; do
  judge "$class" "$(instructions "$class" "$size")" "$(instructions "$class" $((4 * size)))"
done
[ ${#classes[@]} -gt 0 ] || { echo "no classes from $program"; exit 1; }

python=/usr/bin/python3
for count in "$size" $((4 * size)); do
  "$python" -c "import sys; sys.path.insert(0, 'bench'); import python_scenes
python_scenes.write_scene(sys.argv[1], int(sys.argv[2]), seed=1)" "$work/scene$count.xml" "$count"
done

# The instructions inside function pattern $1 while $2 (read_scene or read_scene_table) reads
# the scene of $3 objects.
python_instructions() {
  valgrind --tool=callgrind --toggle-collect="$1" --callgrind-out-file="$work/out" \
    "$python" -c "import collections, sys; sys.path.insert(0, sys.argv[1]); import numpy, vekorvo
read = getattr(vekorvo, sys.argv[2])
collections.deque(read(sys.argv[3]), maxlen=0)" "$build/python" "$2" "$work/scene$3.xml" \
    >/dev/null 2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

for way in "read_scene:*IterNext*" "read_scene_table:*ReadSceneTable*"; do
  name=${way%%:*}
  judge "python-$name" "$(python_instructions "${way#*:}" "$name" "$size")" \
    "$(python_instructions "${way#*:}" "$name" $((4 * size)))"
done
exit $failed
