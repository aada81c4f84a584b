#!/usr/bin/env bash
# Configures and builds the game and its data (not the tests) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILMORA_TESTS=OFF
cmake --build build -j"$(nproc)" --target quilmora
