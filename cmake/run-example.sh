#!/usr/bin/env bash
# Sets everything up, builds the release preset and runs the example job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash cmake/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vek_example_job
./build/release/examples/vek_example_job
