#!/bin/bash
# Times whole processes on one generated 100 MB file, side by side and
# interleaved, so that a noisy machine slows every command alike:
#   zibbly -l       against  tr EeOoGgIi 33006611
#   zibbly -b       against  rev
#   zibbly -z -l -b on its own (MB/s)
# Prints the median of each and the ratios.
set -euo pipefail

zibbly=${1:-build/bin/zibbly}
runs=${RUNS:-5}
size_mb=${SIZE_MB:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/input.txt

# Lines of 40 to 80 characters from a small word list.
awk -v bytes=$((size_mb * 1000 * 1000)) 'BEGIN {
    split("The quick brown fox jumps over the lazy dog going nowhere in particular Hello World GOING", w, " ");
    srand(1); total = 0;
    while (total < bytes) {
        line = ""; target = 40 + int(rand() * 40);
        while (length(line) < target) line = line w[1 + int(rand() * 15)] " ";
        sub(/ $/, "", line); print line; total += length(line) + 1;
    }
}' > "$input"

commands=(
    "$zibbly -l"
    "tr EeOoGgIi 33006611"
    "$zibbly -b"
    "rev"
    "$zibbly -z -l -b"
)
declare -A times

for ((run = 0; run < runs; ++run)); do
    for command in "${commands[@]}"; do
        start=$(date +%s%N)
        $command < "$input" > /dev/null
        end=$(date +%s%N)
        times[$command]+="$(( (end - start) / 1000000 )) "
    done
done

median() { tr ' ' '\n' <<< "$1" | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

bytes=$(stat -c %s "$input")
printf 'Input: %s bytes, %d runs each, medians\n' "$bytes" "$runs"
declare -A medians
for command in "${commands[@]}"; do
    medians[$command]=$(median "${times[$command]}")
    ms=${medians[$command]}
    printf '%-28s %6d ms  %7.0f MB/s\n' "${command##*/}" "$ms" "$(awk -v b="$bytes" -v t="$ms" 'BEGIN { print b / 1000 / t }')"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'zibbly -l / tr:     %s (target at most 2)\n' "$(ratio "${medians["$zibbly -l"]}" "${medians["tr EeOoGgIi 33006611"]}")"
printf 'rev / zibbly -b:    %s (target at least 5)\n' "$(ratio "${medians[rev]}" "${medians["$zibbly -b"]}")"
