#!/usr/bin/env bash
# Fails on an #include that runs upward: each folder of the game may include
# its own files and those of the folders below it, never one beside or above it.
# The order, bottom first (the README's layout table says what each holds):
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(platform base input "render sound" ui game game/screens shell)

rank_of() {  # folder of a file or include -> its layer's index, or -1
    local dir=$1 i
    for i in "${!layers[@]}"; do
        for name in ${layers[$i]}; do
            [ "$dir" = "$name" ] && { echo "$i"; return; }
        done
    done
    echo -1
}

folder_of() {  # the layer folder a path belongs to (game/screens before game)
    local path=$1
    case "$path" in
        game/screens/*) echo game/screens ;;
        platform/*) echo platform ;;
        *) echo "${path%%/*}" ;;
    esac
}

bad=0
while IFS= read -r file; do
    own=$(folder_of "$file")
    own_rank=$(rank_of "$own")
    [ "$own_rank" -ge 0 ] || continue
    while IFS= read -r line; do
        inc=${line#*\"}
        inc=${inc%%\"*}
        [[ "$inc" == */* ]] || continue
        dep=$(folder_of "$inc")
        dep_rank=$(rank_of "$dep")
        [ "$dep_rank" -ge 0 ] || continue
        if [ "$dep" != "$own" ] && [ "$dep_rank" -ge "$own_rank" ]; then
            echo "$file includes $inc: $dep is not below $own"
            bad=1
        fi
    done < <(grep -E '^\s*#\s*include\s+"' "$file" || true)
done < <(git ls-files '*.h' '*.cpp')

if [ "$bad" -ne 0 ]; then
    echo "check-layers.sh: includes that run upward (see the README's layer order)"
    exit 1
fi
echo "check-layers.sh: every include runs downward"
