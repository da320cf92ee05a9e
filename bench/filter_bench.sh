#!/bin/bash
# Times whole processes side by side and interleaved, so that a noisy
# machine slows every command alike, on one generated file of each kind of
# text (make_corpus.py: ascii, latin, cyrillic, cjk, emoji by default; KINDS
# names others, such as the scripts with combining marks):
#   zibbly -l       against  tr EeOoGgIi 33006611
#   zibbly -b       against  rev (LC_ALL=C.UTF-8), and against itself on
#                   ASCII, timed in every kind's run (the kinds are alike
#                   in size)
#   zibbly -z -l -b on its own (MB/s)
# Prints the median of each and the ratios, then how much slower two
# one-processor copies run at once than one alone: what threads can gain
# here at most. `taskset -c 0` in front keeps every command to one
# processor.
set -euo pipefail

zibbly=${1:-build/bin/zibbly}
runs=${RUNS:-5}
size_mb=${SIZE_MB:-20}
kinds=${KINDS:-ascii latin cyrillic cjk emoji}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$here/timing.sh"

# THREADS, if set, is handed to every zibbly command as --threads.
zibbly_threads=${THREADS:+--threads $THREADS}
leet_command="$zibbly $zibbly_threads -l"
tr_command="tr EeOoGgIi 33006611"
backwards_command="$zibbly $zibbly_threads -b"
rev_command="env LC_ALL=C.UTF-8 rev"
all_command="$zibbly $zibbly_threads -z -l -b"
commands=("$leet_command" "$tr_command" "$backwards_command" "$rev_command" "$all_command")

# zibbly shares large input among the processors it may run on.
echo "processors: $(nproc)"
printf '%-15s %10s %10s %12s %10s %12s %12s %14s\n' kind "-l ms" "tr ms" "-l/tr" "-b ms" "rev/-b" "ASCII -b/-b" \
    "-z -l -b MB/s"
ascii=$work/ascii.txt
/usr/bin/python3 "$here/make_corpus.py" ascii "$size_mb" "$ascii"
ascii_command="$backwards_command $ascii"
also_read=("$ascii")
for kind in $kinds; do
    input=$work/$kind.txt
    [[ $kind == ascii ]] || /usr/bin/python3 "$here/make_corpus.py" "$kind" "$size_mb" "$input"
    declare -A times=()
    # rev stops at the first byte that is not UTF-8.
    kind_commands=("${commands[@]}")
    [[ $kind == *-invalid ]] && kind_commands=("$leet_command" "$tr_command" "$backwards_command" "$all_command")
    kind_commands+=("$ascii_command")
    time_interleaved "$input" "$runs" "${kind_commands[@]}"
    bytes=$(stat -c %s "$input")
    leet=$(median "${times["$leet_command"]}")
    tr=$(median "${times["$tr_command"]}")
    back=$(median "${times["$backwards_command"]}")
    rev=
    [[ -n ${times["$rev_command"]:-} ]] && rev=$(median "${times["$rev_command"]}")
    all=$(median "${times["$all_command"]}")
    share=$(ratio "$(median "${times["$ascii_command"]}")" "$back")
    rev_ratio=-
    [[ -n $rev ]] && rev_ratio=$(ratio "$rev" "$back")
    printf '%-15s %10s %10s %12s %10s %12s %12s %14s\n' "$kind" "$(ms "$leet")" "$(ms "$tr")" \
        "$(ratio "$leet" "$tr")" "$(ms "$back")" "$rev_ratio" "$share" "$(rate "$bytes" "$all")"
    unset times
done

# What a second processor can give here at most: `zibbly -z -l -b` kept to
# one processor, alone and beside a second copy on another. Where the two
# share a core, caches or memory bandwidth (on a virtual machine, perhaps
# the host's), the pair runs slower, and threads cannot beat that either.
read -r -a processors < <(/usr/bin/python3 -c 'import os; print(*sorted(os.sched_getaffinity(0))[:2])')
if (( ${#processors[@]} >= 2 )); then
    # Each copy reads the file on its own.
    side_by_side() {
        run_on "$1" taskset -c "${processors[0]}" $all_command &
        run_on "$1" taskset -c "${processors[1]}" $all_command
        wait
    }
    echo "one processor each, two at once against one alone (-z -l -b):"
    for kind in $kinds; do
        input=$work/$kind.txt
        alone="" pair=""
        for ((run = 0; run < runs; ++run)); do
            time_us run_on "$input" taskset -c "${processors[0]}" $all_command
            alone+="$elapsed "
            time_us side_by_side "$input"
            pair+="$elapsed "
        done
        printf '%-9s %10s ms alone %10s ms two at once %8s\n' "$kind" "$(ms "$(median "$alone")")" \
            "$(ms "$(median "$pair")")" \
            "$(ratio "$(median "$pair")" "$(median "$alone")")"
    done
fi
