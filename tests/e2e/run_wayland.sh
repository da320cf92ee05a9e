#!/bin/bash
# Quorbit natively on Wayland, as a GNOME or KDE session runs it: its own
# headless sway (run as an unprivileged user, as a desktop session is),
# the program started with Qt's wayland platform, keys typed through the
# virtual keyboard (wtype), the Wayland clipboard read and written from
# outside (wl-clipboard), and a screenshot (grim) checked by pixel.
#
# Usage: run_wayland.sh QUORBIT
set -uo pipefail

QUORBIT=$1
WIDTH=563
HEIGHT=422
INPUT_PANE_INSIDE=(188 100)         # client area: the pane's black, no text
CHECK_BOX_PIXELS=("60 157" "90 157" "359 180") # inside the check boxes, beside their captions
TIMEOUT=10

user=$(id -un)
[ "$(id -u)" -eq 0 ] && user=nobody
RUNTIME=$(mktemp -d)
chmod 700 "$RUNTIME"
cp "$QUORBIT" "$RUNTIME/quorbit" # wherever the build lies, the user may run it
chown -R "$user" "$RUNTIME"
SWAY_PID=
APP_PID=
# Ends a process started with start_as_user, and all it started.
stop() { [ -n "$1" ] && kill -- "-$1" 2>/dev/null; }
cleanup()
{
    stop "$APP_PID"
    stop "$SWAY_PID"
    wait 2>/dev/null
    rm -rf "$RUNTIME"
}
trap cleanup EXIT

as_user() # runs a command as the session's user, in the session
{
    local run=()
    # setpriv becomes the user in place, so that the process started is the
    # one to end (runuser would stay behind as its parent).
    [ "$user" != "$(id -un)" ] && run=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
    "${run[@]}" env -i PATH=/usr/bin:/bin HOME="$RUNTIME" XDG_RUNTIME_DIR="$RUNTIME" \
        WAYLAND_DISPLAY="${SOCKET:-}" SWAYSOCK="$RUNTIME/sway.sock" "$@"
}

# Starts a command as the session's user in a process group of its own,
# its output to a file; STARTED is the group's number.
start_as_user()
{
    local log=$1
    shift
    setsid bash -c "$(declare -f as_user); user=$user RUNTIME=$RUNTIME SOCKET=${SOCKET:-} as_user \"\$@\"" \
        as_user "$@" >"$log" 2>&1 &
    STARTED=$!
}

failures=0
check()
{
    local what=$1 actual=$2 expected=$3
    if [ "$actual" == "$expected" ]; then
        echo "ok: $what"
    else
        echo "FAIL: $what: expected [$expected], got [$actual]"
        failures=$((failures + 1))
    fi
}

# wtype's first event after it hands over its keymap can be lost: it waits
# a moment before its keys.
keys() { as_user wtype -s 300 "$@"; sleep 0.5; }
convert_and_copy() # Ctrl+Return, then Ctrl+Shift+C; prints the clipboard
{
    keys -M ctrl -k Return -m ctrl
    keys -M ctrl -M shift -k c -m shift -m ctrl
    as_user timeout 3 wl-paste -n 2>/dev/null
}

printf 'output HEADLESS-1 resolution 1280x1024\n' >"$RUNTIME/sway.conf"
chown "$user" "$RUNTIME/sway.conf"
start_as_user "$RUNTIME/sway.log" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$RUNTIME/sway.conf"
SWAY_PID=$STARTED
# sway names its display's socket itself; its control socket is SWAYSOCK.
SOCKET=
for _ in $(seq $((TIMEOUT * 10))); do
    SOCKET=$(find "$RUNTIME" -maxdepth 1 -type s -name 'wayland-[0-9]*' -printf '%f\n' | head -1)
    [ -n "$SOCKET" ] && [ -S "$RUNTIME/sway.sock" ] && break
    sleep 0.1
done
[ -n "$SOCKET" ] && [ -S "$RUNTIME/sway.sock" ] || { echo "FAIL: sway did not start"; cat "$RUNTIME/sway.log"; exit 1; }

start_as_user "$RUNTIME/app.log" QT_QPA_PLATFORM=wayland "$RUNTIME/quorbit"
APP_PID=$STARTED
geometry=
for _ in $(seq $((TIMEOUT * 10))); do
    geometry=$(as_user swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        if child.get("app_id") == "org.example.Quorbit":
            rect, inner = child["rect"], child["window_rect"]
            print(rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"])
        walk(child)
walk(json.load(sys.stdin))' 2>/dev/null)
    [ -n "$geometry" ] && break
    sleep 0.1
done
[ -n "$geometry" ] || { echo "FAIL: no Quorbit window on Wayland"; cat "$RUNTIME/app.log"; exit 1; }
read -r X Y SHOWN_WIDTH SHOWN_HEIGHT <<<"$geometry"
check "the window's size" "${SHOWN_WIDTH}x$SHOWN_HEIGHT" "${WIDTH}x$HEIGHT"
check "Qt's wayland platform, not XWayland" "$(grep -c 'Could not find the Qt platform plugin' "$RUNTIME/app.log")" "0"

sleep 0.5
keys "Hello Wayland"
check "typed text converts, to the Wayland clipboard" "$(convert_and_copy)" "Hello Wayland"
printf 'from the Wayland clipboard' | as_user wl-copy
sleep 0.3
keys -M ctrl -M shift -k v -m shift -m ctrl
check "From Clipboard, from another program" "$(convert_and_copy)" "from the Wayland clipboard"

as_user grim "$RUNTIME/shot.png"
pixel() { convert "$RUNTIME/shot.png" -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1; }
check "the input pane is black" "$(pixel "${INPUT_PANE_INSIDE[@]}")" "#000000"
for place in "${CHECK_BOX_PIXELS[@]}"; do
    read -r px py <<<"$place"
    check "a check box is black at $px,$py" "$(pixel "$px" "$py")" "#000000"
done

if ((failures)); then
    echo "$failures Wayland checks failed"
    exit 1
fi
echo "all Wayland checks passed"
