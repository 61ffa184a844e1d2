#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formatting, licence lines and static analysis. clang-format (the project's .clang-format) must leave every
# C++ file of the repository as it is: public/, src/, platform/, scene/, tool/, python/, tests/,
# examples/, bench/ and fuzz/, tracked or new. clang-tidy (the checked-in .clang-tidy) must report nothing on the
# library sources, public/, src/, platform/ and scene/, headers included; it runs on a compile database
# of its own, configured with clang++ in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 4)
status=0

# C++ files under `folders`, tracked or not yet added (minus ignored ones).
cxx_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- "$@"
  else
    find "$@" -type f 2>/dev/null
  fi | grep -E '\.(h|hpp|cpp|cc)$' | LC_ALL=C sort -u | while read -r file; do
    [ -f "$file" ] && echo "$file"
  done
}

echo "-- clang-format"
mapfile -t sources < <(cxx_files public src platform scene tool python tests examples bench fuzz)
unformatted=()
for file in "${sources[@]}"; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "lint: not formatted as .clang-format says (fix with clang-format -i FILE):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  status=1
else
  echo "${#sources[@]} files formatted"
fi

echo "-- licence lines"
# Every source, header, CMake file and script, tracked or new, names its licence in its first
# three lines (after a #! line); third-party test data and fuzz corpora are left as they are.
licensed_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -type f -not -path './build/*' -not -path './.git/*' | sed 's|^\./||'
  fi | grep -vE '^(tests/data|fuzz/corpus)/' |
    grep -E '(\.(h|hpp|cpp|cc|h\.in|cmake|cmake\.in|pc\.in|sh|py|awk|exports)|(^|/)CMakeLists\.txt|^\.ci/run)$' |
    LC_ALL=C sort -u | while read -r file; do
      [ -f "$file" ] && echo "$file"
    done
}
mapfile -t licensed < <(licensed_files)
unlicensed=()
for file in "${licensed[@]}"; do
  if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
    unlicensed+=("$file")
  fi
done
if [ ${#unlicensed[@]} -gt 0 ]; then
  echo "lint: no 'SPDX-License-Identifier: MIT' line at the top of:" >&2
  printf '  %s\n' "${unlicensed[@]}" >&2
  status=1
else
  echo "${#licensed[@]} files name their licence"
fi

echo "-- clang-tidy"
# Not a preset's compile_commands.json: the presets compile with the default compiler, often
# g++, whose options clang-tidy may not know; this one is clang++'s, for the libraries alone.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S . -B "$work" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF -DVEK_BUILD_EXAMPLES=OFF \
  -DVEK_INSTALL=OFF >/dev/null
mapfile -t units < <(cxx_files src platform scene | grep -E '\.(cpp|cc)$')
if ! printf '%s\n' "${units[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy -p "$work" --quiet \
    --header-filter="^$root/(public|src|platform)/[^/]+\.h$" >"$work/tidy.log" 2>&1; then
  grep -E 'warning:|error:' "$work/tidy.log" | sed "s|$root/||" | LC_ALL=C sort -u >&2 || true
  echo "lint: clang-tidy reports the findings above (see .clang-tidy)" >&2
  status=1
else
  echo "${#units[@]} library sources clean under clang-tidy"
fi

exit "$status"
