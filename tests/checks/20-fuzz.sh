#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (fuzz preset) and runs each from a copy of its seed corpus for a
# bounded time. Any crash, leak, sanitizer report or broken invariant fails the check; the
# input that caused it is kept under the build folder's fuzz-artifacts/.
#   VEK_FUZZ_BUILD_DIR  build folder (default build/fuzz)
#   VEK_FUZZ_SECONDS    seconds per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${VEK_FUZZ_BUILD_DIR:-build/fuzz}"
seconds="${VEK_FUZZ_SECONDS:-60}"
targets=(readers roundtrip numbers colors stream edit)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch copy, so that the seed corpus in the tree stays as it is.
  work="$build/fuzz-corpus/$target"
  rm -rf "$work"
  mkdir -p "$work"
  log="$build/fuzz-$target.log"
  options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
    -artifact_prefix="$artifacts/$target-")
  if [ -f "fuzz/vek_fuzz_$target.dict" ]; then
    options+=(-dict="fuzz/vek_fuzz_$target.dict")
  fi
  if "$build/fuzz/vek_fuzz_$target" "${options[@]}" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $target: ${runs:-?} executions in ${seconds} s, no fault"
  else
    echo "fuzz $target: FAILED (log: $log)"
    tail -n 40 "$log"
    failed=1
  fi
done
exit "$failed"
