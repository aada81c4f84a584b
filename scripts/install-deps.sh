#!/usr/bin/env bash
# Installs every Debian package the game, its tools and its tests need.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libtinyxml-dev libstb-dev libbox2d-dev
  libgl-dev libgl1-mesa-dri libegl-mesa0
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
)

# Nothing to do when everything is there already (no root needed then);
# --always refreshes the package lists and installs regardless, as CI does.
missing=()
for package in "${packages[@]}"; do
  if [ "${1:-}" = --always ] || ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

run=()
[ "$(id -u)" -eq 0 ] || run=(sudo)
"${run[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
