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
    stop_desktop
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# shellcheck source=../desktop.sh
. "$HERE/../desktop.sh"
start_display "$WORK" || exit 1
start_window_manager "$WORK" || exit 1
install_recording_opener "$WORK"
# A German desktop's locale, generated for this story alone.
mkdir -p "$WORK/locale" && localedef -i de_DE -f UTF-8 "$WORK/locale/de_DE.UTF-8" || exit 1

# Debian's python3, where python3-pyatspi lives, whatever else is on PATH.
dbus-run-session -- /usr/bin/python3 "$HERE/screen_reader_story.py" "$QUORBIT" "$WORK" 2> >(grep -v 'dbus-daemon\|SpiRegistry' >&2)
