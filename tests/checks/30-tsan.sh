#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the thread test, the scene comparison's test (each scene read on a thread of its own)
# and the test of the tool's threaded runs with the tsan preset and runs them under
# ThreadSanitizer: any report stops the program and fails the check.
#   VEK_TSAN_BUILD_DIR  build folder (default build/tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${VEK_TSAN_BUILD_DIR:-build/tsan}"
cmake --preset tsan -B "$build" >/dev/null
cmake --build "$build" --target threads_test scene_diff_test tool_parallel_test
TSAN_OPTIONS="halt_on_error=1" "$build/tests/robustness/threads_test"
TSAN_OPTIONS="halt_on_error=1" "$build/tests/scene/scene_diff_test"
TSAN_OPTIONS="halt_on_error=1" "$build/tests/tool/tool_parallel_test"
