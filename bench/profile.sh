#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions per call of benchmark cases under callgrind, counting only the measured part (not
# the making of its inputs): each case runs N and 2N times and the difference is divided by N, so
# that set-up does not count either.
#   bash bench/profile.sh writer/Line/module reader/Line/pugixml scene_read/module
#   VEK_PROFILE_COUNT=100000 bash bench/profile.sh stream_read/module stream_read/pugixml \
#     stream_parse/module stream_write/module stream_write/fprintf
# VEK_BENCH_DIR names the build folder (default build/bench); VEK_PROFILE_COUNT sets N
# (default 20000 calls, or elements for a scene).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VEK_BENCH_DIR:-build/bench}
count=${VEK_PROFILE_COUNT:-20000}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target vek_profile >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
instructions() {
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect=VEKProfiledPart\* \
    --callgrind-out-file="$work/out" "$build/bench/vek_profile" "$1" "$2" \
    >/dev/null 2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}
for case in "$@"; do
  once=$(instructions "$case" "$count")
  twice=$(instructions "$case" $((2 * count)))
  echo "$case: $(((twice - once) / count)) instructions per call"
done
