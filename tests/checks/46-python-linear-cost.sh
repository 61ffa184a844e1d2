#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python module's scene reading costs work in proportion to the scene: read_scene and
# read_scene_table are run on generated scenes of N and 4N objects under callgrind, counting only
# the instructions inside the module's reading (the table's whole call; each item the iterator
# gives); four times the objects may cost at most VEK_COST_BOUND (default 6) times the
# instructions. cmake/run-tests.sh has built the release preset, module included, before this.
#   VEK_COST_BUILD_DIR  build folder (default build/release)
#   VEK_COST_OBJECTS    N (default 16384)
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${VEK_COST_BUILD_DIR:-build/release}"
objects="${VEK_COST_OBJECTS:-16384}"
bound="${VEK_COST_BOUND:-6}"
python=/usr/bin/python3
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target _vekorvo >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for count in "$objects" $((4 * objects)); do
  "$python" -c "import sys; sys.path.insert(0, 'bench'); import python_scenes
python_scenes.write_scene(sys.argv[1], int(sys.argv[2]), seed=1)" "$work/scene$count.xml" "$count"
done

# The instructions inside function pattern $1 while $2 (read_scene or read_scene_table) reads the
# scene of $3 objects.
instructions() {
  valgrind --tool=callgrind --toggle-collect="$1" --callgrind-out-file="$work/out" \
    "$python" -c "import collections, sys; sys.path.insert(0, sys.argv[1]); import numpy, vekorvo
read = getattr(vekorvo, sys.argv[2])
collections.deque(read(sys.argv[3]), maxlen=0)" "$build/python" "$2" "$work/scene$3.xml" \
    >/dev/null 2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

failed=0
for way in "read_scene:*IterNext*" "read_scene_table:*ReadSceneTable*"; do
  name=${way%%:*}
  small=$(instructions "${way#*:}" "$name" "$objects")
  large=$(instructions "${way#*:}" "$name" $((4 * objects)))
  if [ -z "$small" ] || [ -z "$large" ] || [ "$small" -eq 0 ]; then
    echo "cost $name: no count (log: $(tail -n 3 "$work/log"))"
    failed=1
    continue
  fi
  ratio=$(awk -v a="$small" -v b="$large" 'BEGIN { printf "%.2f", b / a }')
  verdict=ok
  if awk -v r="$ratio" -v m="$bound" 'BEGIN { exit !(r > m) }'; then
    verdict="OUT OF PROPORTION (bound $bound)"
    failed=1
  fi
  printf 'cost %-18s %12s at %s, %12s at %s: x%s %s\n' "$name" "$small" "$objects" "$large" \
    $((4 * objects)) "$ratio" "$verdict"
done
exit $failed
