#!/usr/bin/env bash
# Fuzzes the level file reader with libFuzzer for a bounded time.
# Usage: scripts/fuzz.sh [seconds]   (default 60; build folder build-fuzz/)
# Needs clang; without it the run is skipped, not failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ not found, fuzzing skipped"
    exit 0
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DQUILMORA_FUZZ=ON -DQUILMORA_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target level_load_fuzzer level_seed_writer

corpus="$build/corpus/level"
mkdir -p "$corpus"
# The seeds are the round-trip levels of the unit tests, saved afresh each run.
"$build/level_seed_writer" "$corpus"

# Scratch folder for the save files the fuzzer reads and writes back.
work="$build/fuzz-work"
mkdir -p "$work"
cd "$build"
QUILMORA_FUZZ_SAVE_DIR="fuzz-work/" ./level_load_fuzzer -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus/level
