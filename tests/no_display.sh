#!/bin/bash
# Started where no display can be had, quorbit says which one it could not
# open and exits 1, instead of Qt's advice to reinstall and an abort.
set -u
quorbit=$1
failures=0

# A display number that no server answers on.
unused=90
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do
    unused=$((unused + 1))
done

expect() { # expected message, then the environment to start with
    local expected=$1
    shift
    local said status
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$quorbit" 2>&1 </dev/null)
    status=$?
    if [ "$status" -ne 1 ] || [ "$said" != "$expected" ]; then
        echo "FAIL with $*: exit $status, said: $said"
        failures=$((failures + 1))
    else
        echo "ok: $expected"
    fi
}

expect "quorbit: no display is set (DISPLAY and WAYLAND_DISPLAY are empty)"
expect "quorbit: cannot open display ':$unused'" DISPLAY=":$unused"
expect "quorbit: cannot open display ':$unused'" DISPLAY=":$unused" QT_QPA_PLATFORM=xcb
expect "quorbit: cannot start the display platform 'nonesuch'" QT_QPA_PLATFORM=nonesuch
[ "$failures" -eq 0 ]
