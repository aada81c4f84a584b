#!/usr/bin/env bash
# Builds everything and runs every test headless: SDL's offscreen video driver
# gives a real OpenGL context without an X server, its dummy audio driver a device
# without a sound card.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
(cd build && ctest --output-on-failure -j"$(nproc)")
