#!/bin/bash
# The screen-reader story on its own X display (with a window manager, so
# that dialogs take the focus) and its own session bus, which starts the
# accessibility bus as a desktop session does.
#
# Usage: run_screen_reader.sh QUORBIT
set -uo pipefail

QUORBIT=$1
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
XVFB_PID=
WM_PID=
cleanup()
{
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$WORK/display")"
openbox >/dev/null 2>&1 &
WM_PID=$!

# The desktop's opener, recording what it is handed.
mkdir -p "$WORK/fakebin"
cat >"$WORK/fakebin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$*" >> "$OPENED_LOG"
OPENER
chmod +x "$WORK/fakebin/xdg-open"
export OPENED_LOG="$WORK/opened"
: >"$OPENED_LOG"

# Debian's python3, where python3-pyatspi lives, whatever else is on PATH.
dbus-run-session -- /usr/bin/python3 "$HERE/screen_reader_story.py" "$QUORBIT" "$WORK" 2> >(grep -v 'dbus-daemon\|SpiRegistry' >&2)
