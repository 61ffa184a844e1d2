#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, builds the release preset, runs the example job, then the attribute tool
# on the sample scene: its dump and round trip, an edit that turns the dashed lines red, and a
# diff of the scene and the edited copy.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== set-up: the packages the build needs"
bash cmake/install-deps.sh
echo
echo "== build: the example job and the attribute tool (release preset)"
cmake --preset release >/dev/null
cmake --build --preset release --target vek_example_job vek_attribute_tool
tool=./build/release/tool/vek_attribute_tool
scene=examples/data/scene.xml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo
echo "== the example job: a record written as the four attribute elements and read back"
./build/release/examples/vek_example_job
echo
echo "== dump of the sample scene"
"$tool" dump "$scene"
echo
echo "== round trip"
"$tool" roundtrip "$scene"
echo
echo "== edit --dry-run: what turning the dashed lines red would change"
"$tool" edit "$scene" --set color=255,0,0 --where lineType=dashed --dry-run
echo
echo "== edit: the dashed lines red, into a copy"
"$tool" edit "$scene" --set color=255,0,0 --where lineType=dashed -o "$work/red.xml"
echo "written to $work/red.xml (a scratch folder, removed at the end)"
echo
echo "== diff of the scene and the copy (status 1: they differ)"
status=0
"$tool" diff "$scene" "$work/red.xml" || status=$?
[ "$status" -eq 1 ] || { echo "diff gave status $status" >&2; exit 1; }
