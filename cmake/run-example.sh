#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, builds the release preset, runs the example job, then the attribute tool's
# dump and round trip on the sample scene.
set -euo pipefail
cd "$(dirname "$0")/.."
bash cmake/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vek_example_job vek_attribute_tool
./build/release/examples/vek_example_job
echo
./build/release/tool/vek_attribute_tool dump
echo
./build/release/tool/vek_attribute_tool roundtrip
