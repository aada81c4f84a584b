#!/usr/bin/env bash
# Fuzzes every reader of the game's files with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer: all targets at once, each for a bounded time,
# seeded with the files the build makes. Prints the executions per target.
# Usage: scripts/fuzz.sh [seconds per target] [target ...]   (default 30 s, every target)
# Builds into build-fuzz/ (or $QUILMORA_FUZZ_BUILD); the corpora grow in its
# corpus/, a failing input is kept in its artifacts/, each run's log in logs/.
# Needs clang; without it the run is skipped, not failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-30}"
shift $(($# > 0 ? 1 : 0))
all=(level_load world_layout sound atlas font config image)
targets=("${@:-${all[@]}}")
build="${QUILMORA_FUZZ_BUILD:-build-fuzz}"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ not found, fuzzing skipped"
    exit 0
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DQUILMORA_FUZZ=ON -DQUILMORA_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target quilmora_data level_seed_writer xml_seed_writer \
    "${targets[@]/%/_fuzzer}"
cd "$build"

# The seeds: the build's own data, sound and levels, a sample configuration and
# the hostile XML of the unit tests. Copied afresh; what the fuzzer found stays.
seed() {
    local target="$1"
    shift
    mkdir -p "corpus/$target"
    if [ $# -gt 0 ]; then cp "$@" "corpus/$target/"; fi
}
seed level_load && ./level_seed_writer corpus/level_load
seed world_layout data/areas.bin
seed sound sound/*.sfs
seed atlas data/*.xml
seed font data/n64.fnt
seed config "$root/tests/fuzz/seeds/quilmora.cfg"
./xml_seed_writer corpus/config corpus/atlas
seed image data/*.png

declare -A dictionary=([atlas]=xml.dict [config]=xml.dict)
rm -rf logs
mkdir -p logs
# The targets hand every input to the game as a file: in memory where there is
# /dev/shm, so that the level saves' syncs cost nothing.
work=$(mktemp -d -p /dev/shm quilmora-fuzz.XXXXXX 2>/dev/null || mktemp -d -p "$PWD" fuzz-work.XXXXXX)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa's modules keep a few allocations of their own: not the game's.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export QUILMORA_FUZZ_WORK="$work"
declare -A pid
for target in "${targets[@]}"; do
    mkdir -p "artifacts/$target"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="artifacts/$target/")
    if [ -n "${dictionary[$target]:-}" ]; then
        options+=(-dict="$root/tests/fuzz/${dictionary[$target]}")
    fi
    "./${target}_fuzzer" "${options[@]}" "corpus/$target" >"logs/$target.log" 2>&1 &
    pid[$target]=$!
done

failed=0
printf '%-14s %12s  %s\n' target executions result
for target in "${targets[@]}"; do
    result=ok
    if ! wait "${pid[$target]}"; then
        result="FAILED, see $build/logs/$target.log"
        failed=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "logs/$target.log" | tail -n 1)
    printf '%-14s %12s  %s\n' "$target" "${runs:-?}" "$result"
done
if [ "$failed" != 0 ]; then
    for target in "${targets[@]}"; do
        if grep -q -E '^==[0-9]+==ERROR|runtime error|deadly signal|SUMMARY' "logs/$target.log"; then
            echo "---- $target"
            grep -m 1 -A 30 -E '^==[0-9]+==ERROR|runtime error|deadly signal' "logs/$target.log" || true
        fi
    done
    exit 1
fi
