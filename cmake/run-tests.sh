#!/usr/bin/env bash
# Sets everything up, then builds and runs every test: the release build, the address and
# undefined-behaviour sanitizer build, and each extra check under tests/checks/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash cmake/install-deps.sh

for preset in release asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

shopt -s nullglob
for check in tests/checks/*.sh; do
  echo "== $check"
  bash "$check"
done
echo "all tests passed"
