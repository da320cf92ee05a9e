#!/bin/bash
# Builds the Debian package, checks it with the ecosystem's own validators,
# unpacks it into a scratch root and uses what it holds: the unpacked
# zibbly converts, and the unpacked quorbit, on its own Xvfb display, opens
# its unpacked help page when the help picture is clicked.
#
# Usage: run_package_test.sh BUILD_DIR
set -uo pipefail

BUILD_DIR=$(cd "$1" && pwd)
HELP_PICTURE=(477 158) # in the window's client area
WORK=$(mktemp -d)
XVFB_PID=
APP_PID=
# shellcheck source=../desktop.sh
. "$(dirname "$0")/../desktop.sh"
cleanup()
{
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    stop_desktop
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

failures=0
check()
{
    local what=$1
    shift
    if "$@" >"$WORK/out" 2>&1; then
        echo "ok: $what"
    else
        echo "FAIL: $what"
        sed 's/^/    /' "$WORK/out"
        failures=$((failures + 1))
    fi
}

# Validators print warnings without failing: any output line of these
# kinds fails the check.
no_findings() { "$@" 2>&1 | tee /dev/stderr | { ! grep -E "$FINDINGS"; }; }

(cd "$BUILD_DIR" && cpack -G DEB >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; exit 1; }
DEB=$(ls "$BUILD_DIR"/quorbit_*_amd64.deb | head -1)
check "the package is named as Debian names it" test "$(basename "$DEB")" == "quorbit_1.0-1_amd64.deb"
check "lintian: no error, no warning" lintian --fail-on error,warning --tag-display-limit 0 "$DEB"

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
check "nothing in bin but the two programs" test "$(ls "$ROOT/usr/bin" | tr '\n' ' ')" == "quorbit zibbly "
check "desktop-file-validate" desktop-file-validate "$ROOT/usr/share/applications/org.example.Quorbit.desktop"
FINDINGS='^[EW]:' check "appstreamcli validate" no_findings \
    appstreamcli validate --no-net "$ROOT/usr/share/metainfo/org.example.Quorbit.metainfo.xml"
for page in quorbit zibbly; do
    FINDINGS='.' check "man --warnings $page.1" no_findings \
        sh -c "man --warnings -l '$ROOT/usr/share/man/man1/$page.1.gz' >/dev/null"
done
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    check "icon $size" test "$(identify -format '%wx%h' "$ROOT/usr/share/icons/hicolor/$size/apps/org.example.Quorbit.png")" == "$size"
done
check "the package depends on Qt's platform plugins" \
    sh -c "dpkg-deb -f '$DEB' Depends | grep -q 'qt6-qpa-plugins'"
check "quorbit(1) names the help page where the package puts it" \
    sh -c "zcat '$ROOT/usr/share/man/man1/quorbit.1.gz' | grep -q '^\\.I /usr/share/quorbit/help/help.htm'"
check "the unpacked zibbly converts" test "$(printf 'Hello\n' | "$ROOT/usr/bin/zibbly" -l -b)" == "0ll3H"

# The unpacked program on its own display, with a recording opener.
start_display "$WORK" 1024x768 || exit 1
install_recording_opener "$WORK"
PATH="$WORK/fakebin:$PATH" QT_QPA_PLATFORM=xcb "$ROOT/usr/bin/quorbit" >"$WORK/app.log" 2>&1 &
APP_PID=$!
WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorbit 1\.0$' | head -1)
if [ -z "$WIN" ]; then
    echo "FAIL: the unpacked quorbit showed no window"
    cat "$WORK/app.log"
    exit 1
fi
sleep 0.5
X=$(xwininfo -id "$WIN" | awk '/Absolute upper-left X/ { print $4 }')
Y=$(xwininfo -id "$WIN" | awk '/Absolute upper-left Y/ { print $4 }')
xdotool mousemove $((X + HELP_PICTURE[0] + 1)) $((Y + HELP_PICTURE[1])) \
    mousemove --sync $((X + HELP_PICTURE[0])) $((Y + HELP_PICTURE[1])) click 1
for _ in $(seq 50); do [ -s "$OPENED_LOG" ] && break; sleep 0.1; done
EXPECTED="file://$ROOT/usr/share/quorbit/help/help.htm"
check "the help picture opens the unpacked help page" test "$(head -1 "$OPENED_LOG")" == "$EXPECTED"
check "the help page is there" test -s "$ROOT/usr/share/quorbit/help/help.htm"

# Installed as a user installs it, recommendations left out, the package
# must start: on the test machine itself, as root, when it is not there yet.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W quorbit >/dev/null 2>&1; then
    kill "$APP_PID" 2>/dev/null
    APP_PID=
    check "apt-get install --no-install-recommends" \
        env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$DEB"
    QT_QPA_PLATFORM=xcb /usr/bin/quorbit >"$WORK/installed.log" 2>&1 &
    APP_PID=$!
    check "the installed quorbit shows its window" \
        sh -c "timeout 20 xdotool search --sync --onlyvisible --name '^Quorbit 1\\.0\$' | grep -q ."
    kill "$APP_PID" 2>/dev/null
    APP_PID=
    check "apt-get remove" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quorbit
else
    echo "skipped: installing the package (needs root, and no quorbit installed)"
fi

if ((failures)); then
    echo "$failures package checks failed"
    exit 1
fi
echo "all package checks passed"
