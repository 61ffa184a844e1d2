#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets everything up, then builds and runs every test: the release build, the address and
# undefined-behaviour sanitizer build, and each extra check under tests/checks/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash cmake/install-deps.sh

for preset in release asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  # Each test case is a process of its own: as many at once as there are cores.
  ctest --preset "$preset" -j "$(nproc)"
done

shopt -s nullglob
# Every check runs even when an earlier one fails, so that one report shows them all.
failed=()
passed=0
for check in tests/checks/*.sh; do
  echo "== $check"
  if bash "$check"; then
    passed=$((passed + 1))
  else
    failed+=("$check")
  fi
done
echo "checks: $passed passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed checks: ${failed[*]}" >&2
  exit 1
fi
