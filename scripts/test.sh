#!/usr/bin/env bash
# Builds everything and runs every test headless: SDL's offscreen video driver
# gives a real OpenGL context without an X server, its dummy audio driver a device
# without a sound card. Warnings are errors here. After CTest (one process per
# test), the whole test program runs once more in one process in a shuffled
# order, twice, so that no test leans on state another left.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILMORA_TESTS=ON -DQUILMORA_WERROR=ON
cmake --build build -j"$(nproc)"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
(cd build && ./quilmora_tests --gtest_shuffle --gtest_repeat=2 --gtest_brief=1)
(cd build && ctest --output-on-failure -j"$(nproc)")
