#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The attribute tool on several cores: dump -j 4 against dump -j 1, over four generated scenes
# of N objects each (N = 10^6 unless given; one line attributes element and its colour an
# object) and on one of them alone. Each command runs R times (5 unless VEK_THREADS_RUNS says
# otherwise), alternated, output to /dev/null; the table gives the median wall seconds, the
# ratio of -j 1 to -j 4 beside its bar, and the peak RSS. The ratios need four cores free: the
# script prints the cores and the load average before and after.
#   bash bench/tool_threads.sh [N]
# VEK_BENCH_DIR names the build folder (default build/bench); the scenes go to /dev/shm when it
# is there (TMPDIR otherwise), so that the disk plays no part. VEK_THREADS_CPUS (a taskset list
# such as 0-3) runs every command on those cores only: one file's threads hand every element
# from one to another, which costs more between cores far apart.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000000}
runs=${VEK_THREADS_RUNS:-5}
bash cmake/install-deps.sh >/dev/null
build=${VEK_BENCH_DIR:-build/bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target vek_scene_gen vek_attribute_tool >/dev/null
generate=$build/bench/vek_scene_gen
tool=$build/tool/vek_attribute_tool
folder=${TMPDIR:-/tmp}
[ -w /dev/shm ] && folder=/dev/shm
work=$(mktemp -d "$folder/vek_threads.XXXXXX")
trap 'rm -rf "$work"' EXIT

for i in 1 2 3 4; do
  "$generate" "$count" "$work/scene$i.xml"
done
four="$work/scene1.xml $work/scene2.xml $work/scene3.xml $work/scene4.xml"
names=(files_j1 files_j4 one_j1 one_j4)
pin=
[ -n "${VEK_THREADS_CPUS:-}" ] && pin="taskset -c $VEK_THREADS_CPUS"
command_of() {
  case $1 in
  files_j1) echo "$tool dump --quiet -j 1 $four" ;;
  files_j4) echo "$tool dump --quiet -j 4 $four" ;;
  one_j1) echo "$tool dump --quiet -j 1 $work/scene1.xml" ;;
  one_j4) echo "$tool dump --quiet -j 4 $work/scene1.xml" ;;
  esac
}

# Runs command `name` once under GNU time; appends its wall seconds and peak RSS (KB) to the
# lists of `name`, or "-" when it failed.
declare -A times rss
run_once() {
  local name=$1
  # shellcheck disable=SC2046,SC2086 # the command and the pinning are words
  if /usr/bin/time -f '%e %M' -o "$work/time" $pin $(command_of "$name") >/dev/null 2>"$work/stderr"; then
    read -r seconds kb <"$work/time"
  else
    seconds=- kb=-
  fi
  times[$name]+="$seconds "
  rss[$name]+="$kb "
}

# The median of the numbers in `list`, "-" ones left out; "-" when none is left.
median() {
  tr ' ' '\n' <<<"$1" | { grep -E '^[0-9]' || true; } | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'
}

echo "scenes: $count objects, $(($(stat -c %s "$work/scene1.xml") / 1000000)) MB each; $runs runs each"
echo "cores: $(nproc)${pin:+, the commands on cores $VEK_THREADS_CPUS}; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < runs; ++r)); do
  for name in "${names[@]}"; do
    run_once "$name"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '| what | -j 1 median s | -j 4 median s | -j 1 / -j 4 | bar | peak RSS -j 1 / -j 4 |\n'
printf '|---|---:|---:|---:|---|---:|\n'
for pair in "files:4 files of $count objects" "one:1 file of $count objects"; do
  key=${pair%%:*}
  one=$(median "${times[${key}_j1]}")
  four_=$(median "${times[${key}_j4]}")
  bar=">= 3.3"
  [ "$key" = one ] && bar=">= 1.8"
  ratio=$(awk -v a="$one" -v b="$four_" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.2f", a / b }')
  rss_one=$(median "${rss[${key}_j1]}" | awk '{ if ($1 == "-") print "-"; else printf "%.1f MB", $1 / 1024 }')
  rss_four=$(median "${rss[${key}_j4]}" | awk '{ if ($1 == "-") print "-"; else printf "%.1f MB", $1 / 1024 }')
  printf '| dump, %s | %s | %s | %s | %s | %s / %s |\n' "${pair#*:}" "$one" "$four_" "$ratio" "$bar" \
    "$rss_one" "$rss_four"
done
