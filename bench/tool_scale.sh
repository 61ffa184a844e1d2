#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The attribute tool at scale: scenes of 10^3, 10^4 ... up to 10^7 objects (one line attributes
# element and its colour each, about 150 bytes an object: 1.5 GB at the top) are generated in a
# temporary folder, dumped by vek_attribute_tool (output to /dev/null) under GNU time, and
# deleted; prints time per element and peak RSS beside the targets: time per element flat within
# 25 %, peak RSS under 64 MB at every size.
#   bash bench/tool_scale.sh            (up to 10^7 objects; a few minutes)
#   bash bench/tool_scale.sh 1000000    (a smaller top size)
# Small scenes are dumped many times over, so that each size takes about a second or more, and
# the time of a dump of an empty scene (the tool's start-up) is taken off each run. A dump that
# takes more than VEK_TOOL_SCALE_LIMIT seconds (default 600) stops the script.
# VEK_BENCH_DIR names the build folder (default build/bench); TMPDIR the scenes' folder.
set -euo pipefail
cd "$(dirname "$0")/.."
top=${1:-10000000}
bash cmake/install-deps.sh
build=${VEK_BENCH_DIR:-build/bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target vek_scene_gen vek_attribute_tool >/dev/null
generate=$build/bench/vek_scene_gen
tool=$build/tool/vek_attribute_tool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs of the dump that take about a second in all, from the seconds of one run.
runs_for() {
  awk -v s="$1" 'BEGIN { r = s > 0 ? int(1 / s) + 1 : 1000; print (r > 1000 ? 1000 : r) }'
}

# Dumps `scene` `runs` times under GNU time, each run cut off after $limit seconds; prints wall
# seconds for all runs and peak RSS (KB).
limit=${VEK_TOOL_SCALE_LIMIT:-600}
measure() {
  local scene=$1 runs=$2
  /usr/bin/time -f '%e %M' -o "$work/time" \
    bash -c 'for ((i = 0; i < $2; ++i)); do timeout "$3" "$0" dump "$1" >/dev/null 2>&1 || exit 1; done' \
    "$tool" "$scene" "$runs" "$limit" || {
    echo "the dump of $scene failed or took more than $limit s" >&2
    exit 1
  }
  cat "$work/time"
}

printf '| N | file MB | runs | s per run | us per element | peak RSS MB |\n'
printf '|---:|---:|---:|---:|---:|---:|\n'
results=()
for ((count = 1000; count <= top; count *= 10)); do
  scene=$work/scene.xml
  "$generate" "$count" "$scene"
  "$generate" 0 "$work/empty.xml"
  # The dump names the count of elements on its first or last line.
  summary=$("$tool" dump "$scene" 2>/dev/null | sed -n '1p;$p')
  if ! grep -q ": $count attribute elements$" <<<"$summary"; then
    echo "the dump of $count objects says: $summary" >&2
    exit 1
  fi
  read -r seconds rss < <(measure "$scene" 1)
  runs=$(runs_for "$seconds")
  if [ "$runs" -gt 1 ]; then
    read -r seconds rss < <(measure "$scene" "$runs")
  fi
  read -r empty_seconds _ < <(measure "$work/empty.xml" "$runs")
  bytes=$(stat -c %s "$scene")
  rm -f "$scene"
  line=$(awk -v n="$count" -v b="$bytes" -v r="$runs" -v s="$seconds" -v e="$empty_seconds" \
    -v m="$rss" 'BEGIN {
      per = (s - e) / r / n * 1e6
      printf "| %d | %.1f | %d | %.3f | %.3f | %.1f |", n, b / 1e6, r, s / r, per, m / 1024
      printf "\t%.6f %.1f", per, m / 1024 }')
  printf '%s\n' "${line%%$'\t'*}"
  results+=("${line##*$'\t'}")
done

printf '%s\n' "${results[@]}" | awk '
  { per[NR] = $1; rss[NR] = $2 }
  END {
    lo = per[1]; hi = per[1]; top = rss[1]
    for (i = 2; i <= NR; ++i) {
      if (per[i] < lo) lo = per[i]
      if (per[i] > hi) hi = per[i]
      if (rss[i] > top) top = rss[i]
    }
    spread = lo > 0 ? hi / lo - 1 : -1
    print ""
    print "| what | target | measured | |"
    print "|---|---|---:|---|"
    printf "| time per element, every N (max/min - 1) | <= 0.25 | %.2f | %s |\n", spread,
      (spread >= 0 && spread <= 0.25) ? "met" : "NOT met"
    printf "| peak RSS, worst N | < 64 MB | %.1f MB | %s |\n", top, top < 64 ? "met" : "NOT met"
  }'
