#!/usr/bin/env bash
# A monkey plays the whole game under AddressSanitizer and
# UndefinedBehaviorSanitizer for SECONDS (default 60) with seeded random input.
# Usage: scripts/monkey.sh [SECONDS] [SEED]   (the seed defaults to the date's)
# Builds with Clang into build-monkey/ (or $QUILMORA_MONKEY_BUILD) and plays in a
# scratch copy of the program, so the world editor's saves stay out of the
# build. Fails on a crash, any sanitizer report, a leak of the game's own, peak
# memory that keeps growing after the first minute, or a saved level that no
# longer loads.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-60}"
seed="${2:-$(date +%Y%m%d)}"
build="${QUILMORA_MONKEY_BUILD:-build-monkey}"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "monkey.sh: clang++ not found" >&2
    exit 1
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILMORA_TESTS=OFF \
    -DQUILMORA_SANITIZE=ON -DQUILMORA_MONKEY=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target quilmora_monkey quilmora_data qmaudio

work=$(mktemp -d "${TMPDIR:-/tmp}/quilmora-monkey.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/home"
cp -r "$build/quilmora_monkey" "$build/data" "$build/sound" "$build"/libqmaudio*.so "$work/game/"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export XDG_DATA_HOME="$work/home"
# A small quarantine, so that peak memory tells the game's growth from ASan's own.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=32
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa's modules that SDL_Quit unloads keep a few allocations: not the game's.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
log="$work/monkey.log"
# The figures as they come; everything in the log.
set +e
(cd "$work/game" && ./quilmora_monkey "$seed" "$seconds" 2>&1) | tee "$log" | grep --line-buffered -E '^(monkey:|at |end )'
status=${PIPESTATUS[0]}
set -e
if grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$log"; then
    grep -m 1 -A 40 -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log" || true
    [ "$status" != 0 ] || status=1
fi
if [ "$status" != 0 ]; then
    tail -n 40 "$log"
    echo "monkey.sh: FAILED (seed $seed, exit $status)"
    exit 1
fi
echo "monkey.sh: passed (seed $seed)"
