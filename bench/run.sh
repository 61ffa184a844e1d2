#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks with the bench preset and runs them all; the tables of the results come
# last. Extra arguments go to the benchmark program (e.g. --benchmark_filter=scene;
# --stream_write_max=10000000 streams a scene of ten million objects too, 1.5 GB and minutes).
# VEK_BENCH_DIR names the build folder (default build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
bash cmake/install-deps.sh
build=${VEK_BENCH_DIR:-build/bench}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target vek_bench
# glibc malloc with its defaults for the module and the baselines alike: no tunables.
exec env -u GLIBC_TUNABLES -u MALLOC_ARENA_MAX -u MALLOC_MMAP_THRESHOLD_ \
  -u MALLOC_TRIM_THRESHOLD_ -u MALLOC_TOP_PAD_ -u MALLOC_MMAP_MAX_ -u MALLOC_PERTURB_ \
  -u MALLOC_CHECK_ "$build/bench/vek_bench" "$@"
