#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and run; with --tests
# also those only the tests, benchmarks, sanitizers, fuzzing and the format
# check need. --always refreshes the package lists and installs regardless, as CI does.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libtinyxml-dev libstb-dev libbox2d-dev
  libgl-dev libgl1-mesa-dri libegl-mesa0
)
test_packages=(
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
)

always=0
for arg in "$@"; do
  case "$arg" in
    --tests) packages+=("${test_packages[@]}") ;;
    --always) always=1 ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

# Nothing to do when everything is there already (no root needed then).
missing=()
for package in "${packages[@]}"; do
  if [ "$always" = 1 ] || ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

run=()
[ "$(id -u)" -eq 0 ] || run=(sudo)
"${run[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
