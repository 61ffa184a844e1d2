#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the API documentation with the `docs` target; any Doxygen warning (an undocumented
# public declaration, a broken reference) fails it. VEK_BUILD_DIR names the build (default
# build/release, configured with the release preset when missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VEK_BUILD_DIR:-build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
rm -rf "$build/docs"
cmake --build "$build" --target docs
[ -f "$build/docs/html/index.html" ] || { echo "docs: no index.html written" >&2; exit 1; }
echo "docs built into $build/docs/html"
