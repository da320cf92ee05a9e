#!/bin/bash
# Times whole zibbly processes on 1, 2, 4 and 8 threads, interleaved run by
# run so that a noisy machine slows every command alike, on one generated
# file of each kind of text (make_corpus.py; KINDS names them, by default
# the kinds the word reversal is slowest on, empty lines and one long line):
#   zibbly --threads N -b       the speed-up of 2 and 4 threads over one,
#                               and the ASCII time over this kind's, byte
#                               for byte, on one thread (ASCII's timed in
#                               every kind's run)
#   zibbly --threads N -z -l -b on one thread and eight, against
#   cat FILE                    the floor of reading the file
# Prints the median of each in milliseconds, and the ratios.
set -euo pipefail

zibbly=${1:-build/bin/zibbly}
runs=${RUNS:-7}
size_mb=${SIZE_MB:-20}
kinds=${KINDS:-ascii arabic devanagari thai thai-phrases jamo scripts scripts-invalid empty-lines one-line}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/timing.sh"

# The time a byte takes, ASCII's over this kind's: how much of its ASCII
# speed zibbly keeps here.
share() { awk -v a="$1" -v ab="$2" -v t="$3" -v b="$4" 'BEGIN { printf "%.2f", (a / ab) / (t / b) }'; }

echo "processors: $(nproc)"
printf '%-16s %8s %8s %8s %8s %10s %12s %9s %9s %7s %10s\n' kind "-b 1" "-b 2" "-b 4" "-b 8" "1/2, 1/4" \
    "ASCII share" "-zlb 1" "-zlb 8" cat "-zlb 8/cat"
ascii=$work/ascii.txt
/usr/bin/python3 "$here/make_corpus.py" ascii "$size_mb" "$ascii"
ascii_bytes=$(stat -c %s "$ascii")
ascii_command="$zibbly --threads 1 -b $ascii"
also_read=("$ascii")
for kind in $kinds; do
    input=$work/$kind.txt
    [[ $kind == ascii ]] || /usr/bin/python3 "$here/make_corpus.py" "$kind" "$size_mb" "$input"
    commands=()
    for threads in 1 2 4 8; do
        commands+=("$zibbly --threads $threads -b")
    done
    commands+=("$zibbly --threads 1 -z -l -b" "$zibbly --threads 8 -z -l -b" "cat" "$ascii_command")
    declare -A times=()
    time_interleaved "$input" "$runs" "${commands[@]}"
    medians=()
    for command in "${commands[@]}"; do
        medians+=("$(median "${times["$command"]}")")
    done
    bytes=$(stat -c %s "$input")
    ascii_share=$(share "${medians[7]}" "$ascii_bytes" "${medians[0]}" "$bytes")
    printf '%-16s %8s %8s %8s %8s %10s %12s %9s %9s %7s %10s\n' "$kind" "$(ms "${medians[0]}")" \
        "$(ms "${medians[1]}")" "$(ms "${medians[2]}")" "$(ms "${medians[3]}")" \
        "$(ratio "${medians[0]}" "${medians[1]}"), $(ratio "${medians[0]}" "${medians[2]}")" "$ascii_share" \
        "$(ms "${medians[4]}")" "$(ms "${medians[5]}")" "$(ms "${medians[6]}")" \
        "$(ratio "${medians[5]}" "${medians[6]}")"
    unset times
done
