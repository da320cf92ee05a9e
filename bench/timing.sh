# What the process benchmarks share, sourced: timing whole commands by
# bash's own clock (starting `date` twice took 7 to 8 ms, which every
# figure carried), and the figures made of the times.

median() { tr ' ' '\n' <<< "$1" | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# Microseconds as milliseconds, to a tenth.
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
# Megabytes a second from bytes and microseconds.
rate() { awk -v b="$1" -v us="$2" 'BEGIN { printf "%.0f", b / us }'; }
# Runs "$@" and leaves the microseconds it took in `elapsed`.
elapsed=0
time_us() {
    local start end
    start=${EPOCHREALTIME/[.,]/}
    "$@"
    end=${EPOCHREALTIME/[.,]/}
    elapsed=$(( end - start ))
}
# Runs "${@:2}" on the file $1, its output dropped.
run_on() { "${@:2}" < "$1" > /dev/null; }
# Files that commands name as their own input, in place of the one
# time_interleaved() gives them: a reference timed beside every kind.
also_read=()
# Runs each of "${@:3}" on the file $1, $2 times over, interleaved run by
# run, and adds the microseconds of each to `times[command]`, an
# associative array the caller declares. The file is read, untimed, before
# every run, with those of `also_read`: a machine may drop pages of the
# page cache between runs (some virtual machines do however much memory is
# free), and the command that met them would wait for the disk.
time_interleaved() {
    local input=$1 runs=$2 run command
    shift 2
    for ((run = 0; run < runs; ++run)); do
        for command in "$@"; do
            cat "$input" "${also_read[@]}" > /dev/null
            time_us run_on "$input" $command
            times[$command]+="$elapsed "
        done
    done
}
