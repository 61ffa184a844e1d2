#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every test program of the release build under valgrind's memcheck, each program whole
# and from its own folder: any memory error, any definitely or indirectly lost block, or any file
# descriptor that the program opened and left open at its exit fails the check. cmake/run-tests.sh has built the release preset before this runs; on its own, the
# script builds it first.
#   VEK_VALGRIND_BUILD_DIR  build folder (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${VEK_VALGRIND_BUILD_DIR:-build/release}"
if [ ! -f "$build/build.ninja" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build"

# The hostile-input program reads inputs of up to 100 MB, with an allocator of its own that
# counts bytes: at valgrind's pace it would take most of an hour; AddressSanitizer covers it.
mapfile -t programs < <(find "$build/tests" -type f -name '*_test' -perm -u+x \
  ! -name hostile_input_test | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no test programs under $build/tests"
  exit 1
fi

# The allocation failure test replaces operator new itself; valgrind keeps its own replacement
# out of user code (it still sees every block through malloc and free).
failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  log="$build/valgrind-$name.log"
  if (cd "$(dirname "$program")" &&
      valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
        --show-leak-kinds=definite,indirect --track-origins=yes --track-fds=yes \
        --soname-synonyms=somalloc=nouserintercepts "./$name" --gtest_brief=1) \
      >"$log" 2>&1; then
    errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -n 1)
    # Valgrind lists the descriptors open at exit without counting them as errors: those the
    # program was given are marked as inherited, any other it opened and did not close.
    leaked=$(awk '/Open file descriptor/ { if (open != "") print open; open = $0; next }
                  open != "" && /<inherited from parent>/ { open = ""; next }
                  open != "" { print open; open = "" }
                  END { if (open != "") print open }' "$log")
    if [ -n "$leaked" ]; then
      echo "valgrind $name: file descriptors left open (log: $log)"
      echo "$leaked"
      failed=1
    else
      echo "valgrind $name: ${errors:-?} errors, no descriptor left open"
    fi
  else
    echo "valgrind $name: FAILED (log: $log)"
    tail -n 60 "$log"
    failed=1
  fi
done
exit "$failed"
