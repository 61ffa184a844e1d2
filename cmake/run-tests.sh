#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, then builds and runs every test: the release build, the address and
# undefined-behaviour sanitizer build, and each extra check under tests/checks/. Every part runs
# even when an earlier one fails; the last line sums up them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash cmake/install-deps.sh

summary=() # one entry a part: what it ran and how that went
failed=()  # the parts that failed
mkdir -p build

for preset in release asan; do
  echo "== $preset"
  log="build/run-tests-$preset.log"
  : >"$log"
  # Each test case is a process of its own: as many at once as there are cores.
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset"; then
    echo "$preset: FAILED to build" >&2
    summary+=("$preset not built")
    failed+=("$preset")
    continue
  fi
  status=0
  ctest --preset "$preset" -j "$(nproc)" 2>&1 | tee "$log" || status=$?
  counts=$(sed -n 's/.* tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' \
    "$log" | tail -n 1)
  bad=${counts% *}
  all=${counts#* }
  if [ "$status" -eq 0 ]; then
    summary+=("$preset ${all:-?} tests passed")
  else
    echo "$preset: FAILED, ${bad:-?} of ${all:-?} tests (listed above)" >&2
    summary+=("$preset ${bad:-?} of ${all:-?} tests FAILED")
    failed+=("$preset")
  fi
done

shopt -s nullglob
passed=0
failedChecks=()
for check in tests/checks/*.sh; do
  echo "== $check"
  if bash "$check"; then
    passed=$((passed + 1))
  else
    echo "$check: FAILED" >&2
    failedChecks+=("$(basename "$check")")
  fi
done
if [ ${#failedChecks[@]} -eq 0 ]; then
  summary+=("checks $passed passed")
else
  summary+=("checks $passed passed, ${#failedChecks[@]} FAILED (${failedChecks[*]})")
  failed+=(checks)
fi

line=$(printf '%s; ' "${summary[@]}")
if [ ${#failed[@]} -eq 0 ]; then
  echo "all passed: ${line%; }"
else
  echo "FAILED (${failed[*]}): ${line%; }"
  exit 1
fi
