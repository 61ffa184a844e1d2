#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, testing and benchmarking need; only the missing
# ones, through sudo when not run as root.
set -euo pipefail

packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build pkg-config
  libpugixml-dev libexpat1-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang-format clang-tidy valgrind libxml2-utils librsvg2-bin doxygen locales
  libpng-dev fonts-dejavu-core time python3-jsonschema help2man
  python3-dev pybind11-dev python3-pybind11 python3-pytest python3-setuptools mypy
  dpkg-dev file lintian
  # The Python module's tables and batches, and lxml as a baseline of its benchmarks.
  python3-numpy python3-pandas python3-dask python3-distributed python3-lxml
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  run_as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive run_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so that the test of locale-independent number text runs.
installed_locales=$(locale -a 2>/dev/null || true)
if ! grep -qiE '^de_DE\.utf-?8$' <<<"$installed_locales"; then
  run_as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "de_DE.UTF-8 could not be generated: the locale test will be skipped"
fi
