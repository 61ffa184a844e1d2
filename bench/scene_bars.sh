#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The scene library and the tool against their baseline, on a generated scene of N objects (one
# line attributes element and its colour each; N = 10^6 unless given): the stream reader plus
# the readers (vek_scene_baseline stream) beside the scene reader, dump as text and as JSON,
# libxml2's xmllint --stream --noout, an edit that changes nothing and one that changes 10 % of
# the elements, and a diff of the scene and its edited copy. Each command runs R times (5 unless
# VEK_BARS_RUNS says otherwise), alternated, output to a file in the scenes' folder; the table
# gives the median wall seconds and the ratio to the baseline's median. Then the peak RSS of each
# command at 10^3, 10^5 and N objects.
#   bash bench/scene_bars.sh [N]
# VEK_BENCH_DIR names the build folder (default build/bench); the scenes go to /dev/shm when it
# is there (TMPDIR otherwise), so that the disk plays no part.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000000}
runs=${VEK_BARS_RUNS:-5}
bash cmake/install-deps.sh >/dev/null
build=${VEK_BENCH_DIR:-build/bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target vek_scene_gen vek_scene_baseline vek_attribute_tool >/dev/null
generate=$build/bench/vek_scene_gen
baseline=$build/bench/vek_scene_baseline
tool=$build/tool/vek_attribute_tool
folder=${TMPDIR:-/tmp}
[ -w /dev/shm ] && folder=/dev/shm
work=$(mktemp -d "$folder/vek_bars.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The commands, by name; SCENE, EDITED and OUT stand for the files.
names=(baseline scene_reader dump dump_json xmllint edit_none edit_10pc diff)
command_of() {
  case $1 in
  baseline) echo "$baseline stream SCENE" ;;
  scene_reader) echo "$baseline scene SCENE" ;;
  dump) echo "$tool dump --quiet SCENE" ;;
  dump_json) echo "$tool dump --json --quiet SCENE" ;;
  xmllint) echo "xmllint --stream --noout SCENE" ;;
  edit_none) echo "$tool edit SCENE --set lineType=solid --where lineType=solid -o OUT" ;;
  edit_10pc) echo "$tool edit SCENE --set color=255,0,0 --where path=*0]/LineAttributes* -o OUT" ;;
  diff) echo "$tool diff SCENE EDITED" ;;
  esac
}
bar_of() {
  case $1 in
  scene_reader) echo "<= 1.3" ;;
  dump) echo "<= 2.0" ;;
  dump_json) echo "<= 2.5" ;;
  edit_none) echo "<= 1.3" ;;
  edit_10pc) echo "<= 2.0" ;;
  diff) echo "<= 2.5" ;;
  *) echo "" ;;
  esac
}

# Runs command `name` on the scene `scene` once; prints its wall seconds, or "-" when it failed
# (diff's status 1 means the scenes differ, which is expected here).
run_once() {
  local name=$1 scene=$2 line start end status=0
  line=$(command_of "$name")
  line=${line//SCENE/$scene}
  line=${line//EDITED/$work/edited.xml}
  line=${line//OUT/$work/out.xml}
  start=$(date +%s.%N)
  $line >"$work/stdout" 2>"$work/stderr" || status=$?
  end=$(date +%s.%N)
  if [ "$status" -ne 0 ] && ! { [ "$name" = diff ] && [ "$status" -eq 1 ]; }; then
    echo "-"
    return
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

# The median of the times of command `name`, failed runs left out; "-" when all failed.
median_of() {
  tr ' ' '\n' <<<"${times[$1]}" | { grep -E '^[0-9]' || true; } | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'
}

scene=$work/scene.xml
"$generate" "$count" "$scene"
"$tool" edit "$scene" --set color=255,0,0 --where 'path=*0]/LineAttributes*' -o "$work/edited.xml" \
  >/dev/null 2>&1 || cp "$scene" "$work/edited.xml"
echo "scene: $count objects, $(($(stat -c %s "$scene") / 1000000)) MB, $runs runs each, $(nproc) cores"
declare -A times
for ((r = 0; r < runs; ++r)); do
  for name in "${names[@]}"; do
    times[$name]+="$(run_once "$name" "$scene") "
  done
done
base=$(median_of baseline)
printf '| what | median s | / baseline | bar |\n|---|---:|---:|---|\n'
for name in "${names[@]}"; do
  m=$(median_of "$name")
  ratio=$(awk -v m="$m" -v b="$base" 'BEGIN { if (m == "-") print "-"; else printf "%.2f", m / b }')
  printf '| %s | %s | %s | %s |\n' "$name" "$m" "$ratio" "$(bar_of "$name")"
done
base_lint=$(median_of xmllint)
dump=$(median_of dump)
awk -v d="$dump" -v x="$base_lint" 'BEGIN { if (x != "-" && d != "-") printf "dump / xmllint --stream: %.2f (bar <= 1.2)\n", d / x }'

echo
printf '| objects | %s |\n' "$(IFS='|'; echo "${names[*]}" | sed 's/|/ | /g')"
printf '|---:|%s\n' "$(printf -- '---:|%.0s' "${names[@]}")"
for n in 1000 100000 "$count"; do
  "$generate" "$n" "$scene"
  "$tool" edit "$scene" --set color=255,0,0 --where 'path=*0]/LineAttributes*' -o "$work/edited.xml" \
    >/dev/null 2>&1 || cp "$scene" "$work/edited.xml"
  row="| $n |"
  for name in "${names[@]}"; do
    line=$(command_of "$name")
    line=${line//SCENE/$scene}
    line=${line//EDITED/$work/edited.xml}
    line=${line//OUT/$work/out.xml}
    /usr/bin/time -f '%M' -o "$work/rss" $line >/dev/null 2>&1 || true
    row+=" $(tail -n 1 "$work/rss" | awk '{ printf "%.1f MB", $1 / 1024 }') |"
  done
  echo "$row"
done
