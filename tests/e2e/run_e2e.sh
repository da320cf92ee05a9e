#!/bin/bash
# Quorbit on a real desktop, as a person uses it: its own Xvfb display and
# window manager, the program started from build/bin, driven with xdotool
# (pointer and keys), the X clipboard read and written by xclip (another
# program), the file dialogs typed into, screenshots checked by pixel.
#
# Usage: run_e2e.sh BIN_DIR ARTIFACT_DIR CURSOR_TOOL [SOAK_SECONDS [DRAG_SOURCE [PIXEL_WATCH]]]
# A failed step prints its story and step and leaves a screenshot in
# ARTIFACT_DIR. Everything started here is stopped on the way out.

set -uo pipefail

BIN_DIR=$(cd "$1" && pwd)
ARTIFACTS=$2
CURSOR_TOOL=$3
SOAK_SECONDS=${4:-60}
DRAG_SOURCE=${5:-}
PIXEL_WATCH=${6:-}
RESOURCES=$(cd "$(dirname "$0")/../../resources" && pwd)
APP_ENV=() # extra environment for the next start_app

SCREEN_WIDTH=1280
SCREEN_HEIGHT=1024
STARTUP_TIMEOUT=20
ANSWER_TIMEOUT=5

# Colours as ImageMagick prints them.
BLUE="#0000FF"
BLACK="#000000"
STEEL_BLUE="#336699"
GOLDEN_YELLOW="#FFD253"

# Places in the window's client area (the fixed layout).
CONVERT_BUTTON=(188 180)
FROM_CLIPBOARD=(472 28)
FROM_FILE=(472 60)
TO_FILE=(472 260)
TO_CLIPBOARD=(472 292)
ZIBBLY_CASE_BOX=(21 164)
LEET_TEXT_BOX=(21 180)
BACKWARDS_BOX=(21 196)
AUTO_BOX=(269 180)
INPUT_PANE=(188 84)
OUTPUT_PANE=(188 276)
OUTPUT_PANE_NEAR_AUTO=(300 212) # right of the screen centre: its tooltip covers Auto-Zibbly
HELP_PICTURE=(477 158)
MAIL_LINK=(30 374)
HOME_LINK=(30 398)
BACKGROUND=(300 405)
GAUGE_X=384
GAUGE_BOTTOM_BLOCK_Y=336 # inside the lowest block
GAUGE_TOP_BLOCK_Y=22     # inside the highest block
GAUGE_BLOCK_STEP=9       # from one block to the next
# The highest place the gauge is read at: a whole number of steps above the lowest.
GAUGE_READ_TOP_Y=$((GAUGE_BOTTOM_BLOCK_Y - (GAUGE_BOTTOM_BLOCK_Y - GAUGE_TOP_BLOCK_Y) / GAUGE_BLOCK_STEP * GAUGE_BLOCK_STEP))
CONVERT_BUTTON_BOTTOM_EDGE=(188 192)

WORK=$(mktemp -d)
mkdir -p "$ARTIFACTS" "$WORK/fakebin"
XVFB_PID=
WM_PID=
APP_PID=
CLIPBOARD_PID=
WIN=
X=0
Y=0
STORY=
STEP=
failed_stories=()

# ---------------------------------------------------------------- set-up

cleanup()
{
    stop_app
    stop_clipboard_owner
    stop_desktop
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# shellcheck source=../desktop.sh
. "$(dirname "$0")/../desktop.sh"

# ---------------------------------------------------------------- helpers

fail()
{
    local shot="$ARTIFACTS/$(echo "$STORY" | tr -c 'A-Za-z0-9\n' '_').png"
    import -window root "$shot" 2>/dev/null
    echo "FAIL: story \"$STORY\", step \"$STEP\": $*"
    echo "      screenshot: $shot"
    return 1
}

step() { STEP=$1; }

expect_equal()
{
    local what=$1 actual=$2 expected=$3
    [ "$actual" == "$expected" ] && return 0
    fail "$what: expected [$(printf '%q' "$expected")], got [$(printf '%q' "$actual")]"
}

start_app()
{
    : >"$OPENED_LOG"
    env PATH="$WORK/fakebin:$PATH" QT_QPA_PLATFORM=xcb "${APP_ENV[@]}" "$BIN_DIR/quorbit" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    WIN=$(wait_for_window '^Quorbit 1\.0$' "$STARTUP_TIMEOUT") || { fail "the window did not appear"; return 1; }
    wait_until "the window is active" is_active || return 1
    client_geometry || return 1
}

# xdotool misreports a framed window's position; xwininfo does not.
client_geometry()
{
    local info
    info=$(xwininfo -id "$WIN")
    X=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    WIDTH=$(awk '/Width:/ { print $2 }' <<<"$info")
    HEIGHT=$(awk '/Height:/ { print $2 }' <<<"$info")
}

stop_app()
{
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
    fi
    APP_PID=
}

is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" == "$WIN" ]; }
no_window_named() { [ -z "$(window_named "$1")" ]; }

# Polls a condition (a command) until it holds or ANSWER_TIMEOUT passes.
wait_until()
{
    local what=$1
    shift
    local deadline=$((SECONDS + ANSWER_TIMEOUT))
    while ((SECONDS <= deadline)); do
        "$@" && return 0
        sleep 0.1
    done
    fail "timed out waiting until $what"
}

# "--sync" waits for the pointer to move, so it must not start where it ends.
point_at()
{
    xdotool mousemove $((X + $1 + 1)) $((Y + $2 + 1)) mousemove --sync $((X + $1)) $((Y + $2))
}
click_at() { point_at "$1" "$2" && xdotool click 1 && sleep 0.2; }
press() { xdotool key --clearmodifiers "$@" && sleep 0.1; }
type_text() { xdotool type --delay 15 -- "$1" && sleep 0.1; }

clipboard() { timeout "$ANSWER_TIMEOUT" xclip -o -selection clipboard 2>/dev/null; }

# Another program owns the clipboard with this text until told to stop.
offer_clipboard()
{
    stop_clipboard_owner
    printf '%s' "$1" | xclip -quiet -i -selection clipboard >/dev/null 2>&1 &
    CLIPBOARD_PID=$!
    sleep 0.3
}

stop_clipboard_owner()
{
    if [ -n "$CLIPBOARD_PID" ]; then
        kill "$CLIPBOARD_PID" 2>/dev/null
        wait "$CLIPBOARD_PID" 2>/dev/null
    fi
    CLIPBOARD_PID=
}

# The output pane's text, through "To Clipboard ->" (it converts nothing).
output_text()
{
    click_at "${TO_CLIPBOARD[@]}"
    clipboard
    printf '.' # keeps trailing line breaks through $( )
}

screenshot() { import -window root "$1" 2>/dev/null; }

# The colour of one pixel of a screenshot, in screen coordinates.
pixel()
{
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -1
}

window_pixel() { pixel "$1" $((X + $2)) $((Y + $3)); }

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }

# Prints the visible window named $1 once there is one, within $2 seconds
# (ANSWER_TIMEOUT by default). It asks again and again rather than once with
# xdotool's --sync: a window that goes away while xdotool walks the tree (the
# last story's, closing) makes it stop on an X error, where the next try
# finds the tree settled.
wait_for_window()
{
    local name=$1 found
    local deadline=$((SECONDS + ${2:-$ANSWER_TIMEOUT}))
    while ((SECONDS <= deadline)); do
        found=$(window_named "$name")
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

# Answers the file dialog that the last click opened with a path.
answer_file_dialog()
{
    local title=$1 path=$2 dialog
    dialog=$(wait_for_window "^$title\$") || { fail "no \"$title\" dialog came up"; return 1; }
    xdotool windowactivate --sync "$dialog" 2>/dev/null
    press ctrl+a
    type_text "$path"
    press Return
    sleep 0.3
}

# The message of the error box that comes up within $1 seconds
# (ANSWER_TIMEOUT by default), as the user copies it: selected with a
# triple click, then Ctrl+C. The box stays up.
error_box_message()
{
    local box box_x box_y
    box=$(wait_for_window "^quorbit$" "${1:-$ANSWER_TIMEOUT}") || return 1
    xdotool windowactivate --sync "$box" 2>/dev/null
    box_x=$(xwininfo -id "$box" | awk '/Absolute upper-left X/ { print $4 }')
    box_y=$(xwininfo -id "$box" | awk '/Absolute upper-left Y/ { print $4 }')
    xdotool mousemove $((box_x + 101)) $((box_y + 17)) mousemove --sync $((box_x + 100)) $((box_y + 16)) \
        click --repeat 3 --delay 80 1
    press ctrl+c
    clipboard
}

app_exited_with()
{
    local deadline=$((SECONDS + ANSWER_TIMEOUT))
    while ((SECONDS <= deadline)); do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            wait "$APP_PID"
            echo $?
            APP_PID=
            return 0
        fi
        sleep 0.1
    done
    echo "still running"
}

# ---------------------------------------------------------------- stories

story_start()
{
    step "window title"
    expect_equal "title" "$(xdotool getwindowname "$WIN")" "Quorbit 1.0" || return 1
    step "client area"
    expect_equal "size" "${WIDTH}x${HEIGHT}" "563x422" || return 1
    step "not resizable"
    local hints
    hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
    grep -q "program specified minimum size: 563 by 422" <<<"$hints" \
        && grep -q "program specified maximum size: 563 by 422" <<<"$hints" \
        || { fail "size hints: $hints"; return 1; }
    step "no maximising, no resizing"
    local actions
    actions=$(xprop -id "$WIN" _NET_WM_ALLOWED_ACTIONS)
    grep -q "_NET_WM_ACTION_MINIMIZE" <<<"$actions" && grep -q "_NET_WM_ACTION_CLOSE" <<<"$actions" \
        && ! grep -q "MAXIMIZE\|_NET_WM_ACTION_RESIZE" <<<"$actions" \
        || { fail "allowed actions: $actions"; return 1; }
    step "centred on the screen"
    sleep 0.5
    client_geometry
    local extents left right top bottom
    extents=$(xprop -id "$WIN" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"$extents"
    local frame_x=$((X - left)) frame_y=$((Y - top))
    local want_x=$(((SCREEN_WIDTH - 563 - left - right) / 2)) want_y=$(((SCREEN_HEIGHT - 422 - top - bottom) / 2))
    ((frame_x - want_x <= 2 && want_x - frame_x <= 2 && frame_y - want_y <= 2 && want_y - frame_y <= 2)) \
        || { fail "frame at $frame_x,$frame_y, centred would be $want_x,$want_y"; return 1; }
    step "typing lands in the input pane"
    type_text "hello e2e"
    click_at "${CONVERT_BUTTON[@]}"
    expect_equal "output" "$(output_text)" $'hello e2e\n.' || return 1
}

story_convert_to_clipboard()
{
    step "type two lines"
    type_text "Hello World"
    press Return
    type_text "GOING home"
    step "tick Leet Text and Backwards, convert"
    click_at "${LEET_TEXT_BOX[@]}"
    click_at "${BACKWARDS_BOX[@]}"
    click_at "${CONVERT_BUTTON[@]}"
    step "To Clipboard"
    click_at "${TO_CLIPBOARD[@]}"
    expect_equal "clipboard" "$(clipboard; printf .)" $'0ll3H dlr0W\n6N106 3m0h\n.' || return 1
}

story_from_clipboard_with_auto()
{
    step "tick Auto-Zibbly and Leet Text"
    click_at "${AUTO_BOX[@]}"
    click_at "${LEET_TEXT_BOX[@]}"
    step "another program offers three lines"
    offer_clipboard $'one\ntwo\nthree'
    click_at "${FROM_CLIPBOARD[@]}"
    stop_clipboard_owner
    step "the output holds them converted"
    expect_equal "output" "$(output_text)" $'0n3\ntw0\nthr33\n.' || return 1
}

story_auto_on_every_key()
{
    step "tick Auto-Zibbly and Leet Text"
    click_at "${AUTO_BOX[@]}"
    click_at "${LEET_TEXT_BOX[@]}"
    click_at "${INPUT_PANE[@]}"
    local typed="" expected=""
    for key in g o i n g; do
        step "type $key"
        type_text "$key"
        typed+=$key
        expected=$(tr 'eogi' '3061' <<<"$typed")
        expect_equal "output after $typed" "$(output_text)" "$expected"$'\n.' || return 1
    done
}

output_is() { [ "$(output_text)" == "$1"$'\n.' ]; }

# Keys typed faster than Auto-Zibbly converts a large text wait for it;
# the output at rest is the conversion of the text as typed.
story_typing_ahead_of_auto()
{
    yes "the going goes on and on" | head -n 80000 >"$WORK/large.txt" # 2 MB
    step "tick Leet Text and Auto-Zibbly, load 2 MB"
    click_at "${LEET_TEXT_BOX[@]}"
    click_at "${AUTO_BOX[@]}"
    click_at "${FROM_FILE[@]}"
    answer_file_dialog "Open" "$WORK/large.txt" || return 1
    step "type at its end faster than it converts"
    click_at "${INPUT_PANE[@]}"
    press ctrl+End
    xdotool type --delay 1 -- "going, going, gone"
    step "the output at rest is the conversion of all that was typed"
    local expected
    expected=$({ cat "$WORK/large.txt"; echo "going, going, gone"; } | tr EeOoGgIi 33006611)
    wait_until "the output shows the last key" output_is "$expected"
}

story_files()
{
    printf 'Gr\xc3\xbc\xc3\x9fe\r\nGOING\n' >"$WORK/in.txt"
    step "From File through the dialog"
    click_at "${FROM_FILE[@]}"
    answer_file_dialog "Open" "$WORK/in.txt" || return 1
    step "convert with Leet Text"
    click_at "${LEET_TEXT_BOX[@]}"
    click_at "${CONVERT_BUTTON[@]}"
    step "To File, a new file"
    click_at "${TO_FILE[@]}"
    answer_file_dialog "Save As" "$WORK/out.txt" || return 1
    expect_equal "saved bytes" "$(od -An -tx1 "$WORK/out.txt" | tr -d ' \n')" \
        "$(printf '6r\xc3\xbc\xc3\x9f3\r\n601N6\r\n' | od -An -tx1 | tr -d ' \n')" || return 1
    step "To File again, replacing it"
    click_at "${BACKWARDS_BOX[@]}"
    click_at "${CONVERT_BUTTON[@]}"
    click_at "${TO_FILE[@]}"
    answer_file_dialog "Save As" "$WORK/out.txt" || return 1
    step "answer the overwrite question"
    local question
    question=$(wait_for_window "^Save As$") || { fail "no overwrite question"; return 1; }
    press alt+y
    sleep 0.5
    expect_equal "saved bytes" "$(od -An -tx1 "$WORK/out.txt" | tr -d ' \n')" \
        "$(printf '3\xc3\x9f\xc3\xbcr6\r\n6N106\r\n' | od -An -tx1 | tr -d ' \n')" || return 1
}

story_unreadable_file()
{
    # Even root cannot read a process's memory from offset 0: the link
    # leads the program to its own.
    ln -sf /proc/self/mem "$WORK/unreadable.txt"
    step "From File on a file that cannot be read"
    click_at "${FROM_FILE[@]}"
    answer_file_dialog "Open" "$WORK/unreadable.txt" || return 1
    step "the error box"
    local message
    message=$(error_box_message) || { fail "no error box"; return 1; }
    expect_equal "message" "$message" "Cannot open file $WORK/unreadable.txt." || return 1
    press Escape
    step "the window stays usable"
    wait_until "the window is active again" is_active || return 1
    click_at "${INPUT_PANE[@]}"
    type_text "still here"
    click_at "${CONVERT_BUTTON[@]}"
    expect_equal "output" "$(output_text)" $'still here\n.' || return 1
}

# Drags the files named from a file manager's window onto the input pane,
# through a real XDND drag: pressed in the source, moved in steps, released.
# Prints what the source heard: "dropped" or "refused".
drag_onto_input_pane()
{
    "$DRAG_SOURCE" "$@" >"$WORK/drag.log" 2>"$WORK/drag.err" &
    local source_pid=$! source
    source=$(wait_for_window '^drag source$') || { fail "no drag source"; kill "$source_pid"; return 1; }
    local sx sy
    sx=$(xwininfo -id "$source" | awk '/Absolute upper-left X/ { print $4 }')
    sy=$(xwininfo -id "$source" | awk '/Absolute upper-left Y/ { print $4 }')
    xdotool mousemove $((sx + 61)) $((sy + 61)) mousemove --sync $((sx + 60)) $((sy + 60)) mousedown 1
    sleep 0.3
    local k
    for k in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((sx + 60 + (X + INPUT_PANE[0] - sx - 60) * k / 8)) \
            $((sy + 60 + (Y + INPUT_PANE[1] - sy - 60) * k / 8))
        sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    local deadline=$((SECONDS + ANSWER_TIMEOUT))
    while ((SECONDS <= deadline)) && [ ! -s "$WORK/drag.log" ]; do sleep 0.1; done
    # The target fetches the files' names from the source after the drop:
    # the source stays a while.
    sleep 1
    kill "$source_pid" 2>/dev/null
    wait "$source_pid" 2>/dev/null
    head -1 "$WORK/drag.log"
}

story_drop_files()
{
    [ -n "$DRAG_SOURCE" ] || { echo "skipped: no drag source"; return 0; }
    printf 'dropped\r\nfrom outside\r\n' >"$WORK/dropped.txt"
    step "a text file dropped from a file manager"
    expect_equal "what the source heard" "$(drag_onto_input_pane "$WORK/dropped.txt")" "dropped" || return 1
    sleep 0.3
    click_at "${CONVERT_BUTTON[@]}"
    expect_equal "the input, converted as it is" "$(output_text)" $'dropped\nfrom outside\n.' || return 1
    step "a file over the capacity"
    head -c $((65 << 20)) /dev/zero | tr '\0' 'a' >"$WORK/huge.txt"
    drag_onto_input_pane "$WORK/huge.txt" >/dev/null
    local message
    message=$(error_box_message 20) || { fail "no error box"; return 1; }
    expect_equal "message" "$message" "Text exceeds memo capacity." || return 1
    press Escape
    rm -f "$WORK/huge.txt"
    step "the text stays"
    wait_until "the window is active again" is_active || return 1
    click_at "${CONVERT_BUTTON[@]}"
    expect_equal "the input" "$(output_text)" $'dropped\nfrom outside\n.' || return 1
}

# The check boxes under the desktop's GTK theme, a dark one: black
# rectangles with their blue captions, as under any other.
story_dark_gtk_theme()
{
    step "a screenshot under GTK's dark Adwaita"
    local shot="$WORK/dark.png"
    screenshot "$shot"
    local place
    for place in "60 157" "90 157" "359 180" "188 100"; do
        read -r px py <<<"$place"
        expect_equal "black at $px,$py" "$(window_pixel "$shot" "$px" "$py")" "$BLACK" || return 1
    done
    expect_equal "a caption's blue" "$(window_pixel "$shot" 35 160)" "$BLUE" || return 1

    step "From File brings the desktop's own chooser, titled Open"
    click_at "${FROM_FILE[@]}"
    local chooser
    chooser=$(wait_for_window '^Open$') || { fail "no \"Open\" dialog came up"; return 1; }
    # GTK marks its own windows; Qt's dialog carries no such property.
    expect_equal "a GTK window" "$(xprop -id "$chooser" _GTK_THEME_VARIANT | grep -c UTF8_STRING)" 1 || return 1
    xdotool windowactivate --sync "$chooser" 2>/dev/null
    press Escape
    wait_until "the chooser closed" no_window_named '^Open$' || return 1
}

tooltip_shows()
{
    local shot="$WORK/tooltip.png" px=$1 py=$2
    screenshot "$shot"
    # Below and right of a pointer in the upper left: strip on the left.
    local top=$((py + 16))
    [ "$(pixel "$shot" $((px + 9)) $((top + 2)))" == "$GOLDEN_YELLOW" ] \
        && [ "$(pixel "$shot" "$px" $((top + 5)))" == "$BLUE" ] \
        && [ "$(pixel "$shot" $((px + 14)) $((top + 2)))" == "$BLACK" ]
}

story_tooltip()
{
    step "hover the input pane"
    point_at "${INPUT_PANE[@]}"
    local px=$((X + INPUT_PANE[0])) py=$((Y + INPUT_PANE[1]))
    sleep 1
    step "the flat tooltip shows"
    wait_until "the tooltip shows" tooltip_shows "$px" "$py" || return 1
}

story_links_and_help()
{
    step "the help picture"
    click_at "${HELP_PICTURE[@]}"
    step "the mail link"
    click_at "${MAIL_LINK[@]}"
    step "the home page link"
    click_at "${HOME_LINK[@]}"
    sleep 0.5
    local help_url="file://$(sed 's/ /%20/g; s/#/%23/g' <<<"$BIN_DIR")/help/help.htm"
    expect_equal "opened" "$(cat "$OPENED_LOG")" \
        "$help_url"$'\nmailto:quorbit@example.org\nhttp://www.example.org/quorbit' || return 1
    step "the hand cursor over a link"
    point_at "${BACKGROUND[@]}"
    sleep 0.3
    local arrow hand
    arrow=$("$CURSOR_TOOL")
    point_at "${MAIL_LINK[@]}"
    sleep 0.3
    hand=$("$CURSOR_TOOL")
    [ -n "$hand" ] && [ "$hand" != "$arrow" ] || { fail "same cursor over the link ($hand) as elsewhere"; return 1; }
    point_at "${HOME_LINK[@]}"
    sleep 0.3
    expect_equal "cursor over the other link" "$("$CURSOR_TOOL")" "$hand" || return 1
}

# How many of the gauge's blocks are lit, counted from the bottom, in its
# colours top first (one a block), or "gap" when a lit block stands above
# an unlit one.
lit_blocks_from_bottom()
{
    local colours=("$@") lit=0 i seen_unlit=0
    for ((i = ${#colours[@]} - 1; i >= 0; --i)); do
        if [ "${colours[i]}" == "$STEEL_BLUE" ]; then
            ((seen_unlit)) && { echo "gap"; return; }
            lit=$((lit + 1))
        else
            seen_unlit=1
        fi
    done
    echo "$lit"
}

gauge_lit_blocks_from_bottom()
{
    local shot=$1 y colours=()
    for ((y = GAUGE_READ_TOP_Y; y <= GAUGE_BOTTOM_BLOCK_Y; y += GAUGE_BLOCK_STEP)); do
        colours+=("$(window_pixel "$shot" "$GAUGE_X" "$y")")
    done
    lit_blocks_from_bottom "${colours[@]}"
}

story_gauge()
{
    step "a large input"
    awk 'BEGIN { for (i = 0; i < 250000; ++i) print "The quick brown fox jumps over the lazy dog", i }' \
        >"$WORK/large.txt"
    click_at "${FROM_FILE[@]}"
    answer_file_dialog "Open" "$WORK/large.txt" || return 1
    sleep 1
    click_at "${LEET_TEXT_BOX[@]}"
    click_at "${BACKWARDS_BOX[@]}"
    step "the gauge watched while the run works"
    point_at "${CONVERT_BUTTON[@]}"
    # The gauge is watched as often as the screen shows it, from before the
    # click to well after it: the run is over in a few frames.
    local watched="$WORK/gauge-watched.txt"
    "$PIXEL_WATCH" $((X + GAUGE_X)) $((Y + GAUGE_READ_TOP_Y)) $((Y + GAUGE_BOTTOM_BLOCK_Y)) \
        "$GAUGE_BLOCK_STEP" 3 >"$watched" &
    local watcher=$!
    sleep 0.3
    xdotool click 1
    wait "$watcher"
    local colours lit seen=""
    while read -r -a colours; do
        lit=$(lit_blocks_from_bottom "${colours[@]}")
        [ "$lit" == "gap" ] && { fail "lit blocks with a gap"; return 1; }
        ((lit > 0)) && seen=$lit
    done <"$watched"
    [ -n "$seen" ] || { fail "no lit block seen during the run"; return 1; }
    step "back to 0 after the run"
    wait_until "the gauge is dark" gauge_is_dark || return 1
}

gauge_is_dark()
{
    local shot="$WORK/gauge-after.png"
    screenshot "$shot"
    [ "$(gauge_lit_blocks_from_bottom "$shot")" == "0" ]
}

story_close()
{
    step "text in both panes"
    type_text "unsaved text"
    click_at "${CONVERT_BUTTON[@]}"
    step "gauge dark after the run"
    gauge_is_dark || { fail "lit gauge blocks after a run"; return 1; }
    step "close with the window manager's close command"
    xdotool windowactivate --sync "$WIN" 2>/dev/null
    press alt+F4
    expect_equal "exit status" "$(app_exited_with)" "0" || return 1
}

# ---------------------------------------------------------------- soak

# Proof of life: the convert button turns hot (blue only on its top and left
# edges) under the pointer, which only the program's event loop can do.
answers()
{
    xdotool windowactivate --sync "$WIN" >/dev/null 2>&1
    point_at "${BACKGROUND[@]}"
    point_at "${CONVERT_BUTTON[@]}"
    local deadline=$((SECONDS + ANSWER_TIMEOUT)) shot="$WORK/alive.png"
    while ((SECONDS <= deadline)); do
        screenshot "$shot"
        [ "$(window_pixel "$shot" "${CONVERT_BUTTON_BOTTOM_EDGE[@]}")" == "$BLACK" ] && return 0
        sleep 0.2
    done
    return 1
}

# Closes whatever dialog or message box a random action opened.
dismiss_dialogs()
{
    local dialog
    for name in '^Open$' '^Save As$' '^quorbit$'; do
        while dialog=$(window_named "$name") && [ -n "$dialog" ]; do
            xdotool windowactivate --sync "$dialog" 2>/dev/null
            press Escape
            sleep 0.2
        done
    done
}

random_action()
{
    case $((RANDOM % 12)) in
        0 | 1) click_at $((RANDOM % 563)) $((RANDOM % 422)) ;;
        2 | 3) click_at "${INPUT_PANE[@]}" && type_text "z$((RANDOM % 1000)) GOING " ;;
        4) press BackSpace Return ;;
        5) click_at "${ZIBBLY_CASE_BOX[@]}" ;;
        6) click_at "${LEET_TEXT_BOX[@]}" ;;
        7) click_at "${BACKWARDS_BOX[@]}" ;;
        8) click_at "${AUTO_BOX[@]}" ;;
        9) offer_clipboard "soak $RANDOM"$'\n'"line two" && click_at "${FROM_CLIPBOARD[@]}" ;;
        10) click_at "${TO_CLIPBOARD[@]}" ;;
        11)
            if ((RANDOM % 2)); then
                click_at "${FROM_FILE[@]}" && answer_file_dialog "Open" "$WORK/soak-in.txt"
            else
                click_at "${TO_FILE[@]}" && answer_file_dialog "Save As" "$WORK/soak-out.txt" \
                    && sleep 0.3 && window_named '^Save As$' >/dev/null && press alt+y
            fi
            ;;
    esac
    dismiss_dialogs
}

story_soak()
{
    RANDOM=20261216
    printf 'soak input\r\nwith two lines\r\n' >"$WORK/soak-in.txt"
    local end=$((SECONDS + SOAK_SECONDS)) bursts=0
    while ((SECONDS < end)); do
        step "burst $bursts"
        for _ in $(seq 10); do
            random_action
        done
        stop_clipboard_owner
        kill -0 "$APP_PID" 2>/dev/null || { fail "the program ended (see $WORK/app.log)"; cat "$WORK/app.log"; return 1; }
        answers || { fail "no answer within $ANSWER_TIMEOUT s after a burst"; return 1; }
        bursts=$((bursts + 1))
    done
    local peak current
    peak=$(awk '/VmHWM/ { print $2 }' "/proc/$APP_PID/status")
    current=$(awk '/VmRSS/ { print $2 }' "/proc/$APP_PID/status")
    echo "soak: $bursts bursts in $SOAK_SECONDS s, peak RSS $((peak / 1024)) MiB, now $((current / 1024)) MiB"
    step "memory stays bounded"
    ((current < 400 * 1024)) || { fail "resident memory grew to $((current / 1024)) MiB"; return 1; }
}

# Nobody owns the clipboard or the primary selection: the normal state at
# the start of a session, or once the program that copied has quit.
story_paste_from_empty_clipboard()
{
    step "tick Auto-Zibbly and type"
    click_at "${AUTO_BOX[@]}"
    click_at "${INPUT_PANE[@]}"
    type_text "kept"
    step "Ctrl+V, Shift+Insert and the middle button paste nothing"
    press ctrl+v
    press shift+Insert
    point_at "${INPUT_PANE[@]}" && xdotool click 2 && sleep 0.2
    kill -0 "$APP_PID" 2>/dev/null || { fail "the program died pasting nothing"; return 1; }
    step "From Clipboard empties the input and converts nothing"
    click_at "${FROM_CLIPBOARD[@]}"
    kill -0 "$APP_PID" 2>/dev/null || { fail "the program died on From Clipboard"; return 1; }
    click_at "${INPUT_PANE[@]}"
    type_text "x"
    expect_equal "output" "$(output_text)" $'x\n.' || return 1
}

# A tooltip is no obstacle: a click on it reaches the control beneath.
story_click_through_tooltip()
{
    step "hover the output pane until its tooltip covers Auto-Zibbly"
    point_at "${OUTPUT_PANE_NEAR_AUTO[@]}"
    sleep 1.5
    local shot="$WORK/tip-over-auto.png"
    screenshot "$shot"
    local covered
    covered=$(window_pixel "$shot" "${AUTO_BOX[@]}")
    [ "$covered" == "$BLACK" ] || { fail "no tooltip over the box (pixel $covered)"; return 1; }
    step "click the box at once"
    xdotool mousemove $((X + AUTO_BOX[0])) $((Y + AUTO_BOX[1])) click 1
    sleep 0.3
    step "Auto-Zibbly is ticked: typing converts"
    click_at "${INPUT_PANE[@]}"
    type_text "tick"
    expect_equal "output" "$(output_text)" $'tick\n.' || return 1
}

# Everything by keys alone: the pointer is never moved or clicked.
story_keyboard_only()
{
    step "type into the input pane, which has the focus"
    type_text "Hello going"
    step "Tab to Leet Text and tick it with Space"
    press Tab   # the output pane
    press Tab   # Backwards
    press Tab   # Leet Text
    press space
    step "Ctrl+Return converts, Ctrl+Shift+C copies"
    press ctrl+Return
    press ctrl+shift+c
    expect_equal "clipboard" "$(clipboard)" "H3ll0 601n6" || return 1
    step "Ctrl+S saves through the dialog"
    press ctrl+s
    answer_file_dialog "Save As" "$WORK/keys-out.txt" || return 1
    expect_equal "saved" "$(cat "$WORK/keys-out.txt")" $'H3ll0 601n6\r' || return 1
    step "Ctrl+O loads through the dialog, and Auto-Zibbly is off: convert again"
    printf 'Good\r\n' >"$WORK/keys-in.txt"
    press ctrl+o
    answer_file_dialog "Open" "$WORK/keys-in.txt" || return 1
    wait_until "the window is active again" is_active || return 1
    press ctrl+Return
    press ctrl+shift+c
    expect_equal "clipboard" "$(clipboard)" "600d" || return 1
    step "F1 opens the help page"
    press F1
    wait_until "the help page is opened" grep -q 'help/help.htm$' "$OPENED_LOG" || return 1
    step "Ctrl+Q closes the window"
    press ctrl+q
    expect_equal "exit code" "$(app_exited_with)" "0" || return 1
}

# At twice the density the pictures come from the 2x artwork, not from the
# 1x artwork blown up: the chrome title and the moon are compared with both.
story_double_density()
{
    step "the window keeps its layout at twice the size"
    expect_equal "client size" "${WIDTH}x${HEIGHT}" "1126x844" || return 1
    local shot="$WORK/dense.png"
    screenshot "$shot"
    # artwork file, a region of it in its own pixels, where it starts in the
    # window's client area (device pixels)
    local checks=("background.jpg 340x90+760+740 0 0" "help.bmp 120x120+90+90 804 166")
    local check file region left top
    for check in "${checks[@]}"; do
        read -r file region left top <<<"$check"
        step "$file, region $region: the 2x artwork"
        local size=${region%%+*} rest=${region#*+}
        local on_screen="${size}+$((X + left + ${rest%%+*}))+$((Y + top + ${rest#*+}))"
        convert "$shot" -crop "$on_screen" +repage "$WORK/seen.png"
        convert "$RESOURCES/${file%.*}@2x.${file##*.}" -crop "$region" +repage "$WORK/dense-art.png"
        convert "$RESOURCES/$file" -scale 200% -crop "$region" +repage "$WORK/blown-up.png"
        local to_dense to_blown
        to_dense=$(compare -metric AE -fuzz 3% "$WORK/seen.png" "$WORK/dense-art.png" null: 2>&1)
        to_blown=$(compare -metric AE -fuzz 3% "$WORK/seen.png" "$WORK/blown-up.png" null: 2>&1)
        echo "   $file: $to_dense pixels off the 2x artwork, $to_blown off the 1x blown up"
        ((to_dense * 20 < to_blown)) \
            || { fail "$to_dense pixels differ from the 2x artwork, $to_blown from the 1x blown up"; return 1; }
    done
}

# ---------------------------------------------------------------- main

# E2E_ONLY=WORDS runs only the stories whose name holds WORDS.
run_story()
{
    [[ -z "${E2E_ONLY:-}" || "$1" == *"$E2E_ONLY"* ]] || return 0
    STORY=$1
    STEP="start"
    local fn=$2
    if start_app && "$fn"; then
        echo "ok: $STORY"
    else
        failed_stories+=("$STORY")
    fi
    stop_app
    stop_clipboard_owner
}

start_display "$WORK" "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" || exit 1
start_window_manager "$WORK" || exit 1
install_recording_opener "$WORK"

run_story "start" story_start
run_story "convert and copy to the clipboard" story_convert_to_clipboard
run_story "From Clipboard with Auto-Zibbly" story_from_clipboard_with_auto
run_story "Auto-Zibbly on every key" story_auto_on_every_key
run_story "typing ahead of Auto-Zibbly" story_typing_ahead_of_auto
run_story "load and save through the file dialogs" story_files
run_story "an unreadable file" story_unreadable_file
run_story "files dropped from outside" story_drop_files
run_story "the flat tooltip" story_tooltip
run_story "paste from an empty clipboard" story_paste_from_empty_clipboard
run_story "a click through a tooltip" story_click_through_tooltip
run_story "help picture and contact links" story_links_and_help
run_story "the gauge during a run" story_gauge
run_story "closing with text in both panes" story_close
run_story "keyboard only" story_keyboard_only
APP_ENV=(QT_SCALE_FACTOR=2)
run_story "twice the density" story_double_density
APP_ENV=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark)
run_story "a dark GTK theme" story_dark_gtk_theme
APP_ENV=()
run_story "soak" story_soak

if ((${#failed_stories[@]})); then
    echo "${#failed_stories[@]} stories failed: ${failed_stories[*]}"
    exit 1
fi
echo "all stories passed"
