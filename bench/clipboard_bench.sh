#!/bin/bash
# To Clipboard of 32 MiB against xclip serving the same bytes, on an X
# display of its own, with the same reader (xclip -o into wc) on both sides:
# Quorbit's time runs from the key press until the reader has every byte,
# xclip's from the reader's start until it has them from xclip -i. The key
# press alone, which only Quorbit's time holds, is shown beside them.
# Interleaved run by run, medians.
#
# Usage: clipboard_bench.sh QUORBIT [RUNS]

set -uo pipefail

QUORBIT=$1
RUNS=${2:-7}
TEXT_BYTES=$((32 << 20))
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=timing.sh
. "$here/timing.sh"
# shellcheck source=../tests/desktop.sh
. "$here/../tests/desktop.sh"

work=$(mktemp -d)
APP_PID=
cleanup()
{
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    pkill -f "xclip -i -selection clipboard" 2>/dev/null
    stop_desktop
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_display "$work" 1024x768 || exit 1
start_window_manager "$work" || exit 1

# Lines of words, as the output pane shows them after a conversion with no
# option ticked: the same bytes as the file.
python3 - "$work/text.txt" "$TEXT_BYTES" <<'PYTHON'
import sys
words = "the quick brown fox jumps over the lazy dog café naïve Привет".split()
size = int(sys.argv[2])
with open(sys.argv[1], "w", encoding="utf-8") as out:
    written, i = 0, 0
    while written < size:
        line = " ".join(words[(i + k) % len(words)] for k in range(9)) + "\n"
        out.write(line)
        written += len(line.encode())
        i += 1
PYTHON
bytes=$(wc -c <"$work/text.txt")

"$QUORBIT" "$work/text.txt" >"$work/quorbit.log" 2>&1 &
APP_PID=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Quorbit" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "Quorbit did not show its window"; exit 1; }
xdotool windowactivate --sync "$window"
xdotool key ctrl+Return # the output: the text itself, no option ticked
sleep 2

clipboard_bytes() { xclip -o -selection clipboard 2>/dev/null | wc -c; }
read_clipboard() { [ "$(clipboard_bytes)" -eq "$bytes" ]; }
# Another owner in between, so that the next read cannot find the last one's text.
clear_clipboard() { printf x | xclip -i -selection clipboard; }
quorbit_copy()
{
    xdotool key --delay 0 ctrl+shift+c
    while [ "$(clipboard_bytes)" -ne "$bytes" ]; do :; done
}

# A key that does nothing: what delivering a key costs the harness.
press_only() { xdotool key --delay 0 shift; }

declare -A times
for ((run = 0; run < RUNS; ++run)); do
    clear_clipboard
    time_us quorbit_copy
    times[quorbit]+="$elapsed "
    xclip -i -selection clipboard "$work/text.txt"
    time_us read_clipboard
    times[xclip]+="$elapsed "
    time_us press_only
    times[press]+="$elapsed "
done

quorbit=$(median "${times[quorbit]}")
xclip=$(median "${times[xclip]}")
press=$(median "${times[press]}")
echo "To Clipboard of $bytes bytes, until a reader has them all (medians of $RUNS):"
echo "  quorbit $(ms "$quorbit") ms, xclip $(ms "$xclip") ms: $(ratio "$quorbit" "$xclip") x (at most 1.2)"
echo "  of which the key press alone: $(ms "$press") ms"
