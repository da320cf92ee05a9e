# Sourced by the desktop tests: an X display of their own and the desktop's
# opener replaced by a recorder. Each function leaves what it started in a
# variable, which stop_desktop stops.

# start_display WORK_DIR [SIZE]: Xvfb on a free display; sets DISPLAY and
# XVFB_PID.
start_display()
{
    local work=$1 size=${2:-1280x1024}
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; return 1; }
    export DISPLAY=":$(cat "$work/display")"
}

# install_recording_opener WORK_DIR: an xdg-open in WORK_DIR/fakebin that
# writes what it is handed to $OPENED_LOG (WORK_DIR/opened), a line each.
install_recording_opener()
{
    local work=$1
    mkdir -p "$work/fakebin"
    export OPENED_LOG="$work/opened"
    : >"$OPENED_LOG"
    cat >"$work/fakebin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$*" >> "$OPENED_LOG"
OPENER
    chmod +x "$work/fakebin/xdg-open"
}

# start_window_manager WORK_DIR: openbox, once it manages the display; sets
# WM_PID. Dialogs take the focus only under a window manager.
start_window_manager()
{
    local work=$1
    openbox >"$work/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "the window manager did not start:"
    cat "$work/openbox.log"
    return 1
}

# stop_desktop: stops the window manager and the display, whichever started.
stop_desktop()
{
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    return 0
}
