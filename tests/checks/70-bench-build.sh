#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures the bench preset and builds the benchmark program without running it, so that the
# benchmarks keep building. VEK_BENCH_DIR names the build folder (default build/bench).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VEK_BENCH_DIR:-build/bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target vek_bench
echo "benchmarks build: $build/bench/vek_bench"
