#!/bin/bash
# quorbit's command line as GNU programs have it: --help and --version
# print and exit without a display, and an unknown option is a usage error.
set -u
quorbit=$1
failures=0
expect() { # what, expected exit status, what it must say, command...
    local what=$1 status=$2 start=$3
    shift 3
    local said
    said=$("$@" 2>&1 </dev/null)
    local got=$?
    if [ "$got" -eq "$status" ] && [[ "$said" == *"$start"* ]]; then
        echo "ok: $what"
    else
        echo "FAIL: $what: exit $got, said: $said"
        failures=$((failures + 1))
    fi
}
expect "--help without a display" 0 "Usage: quorbit [OPTION]... [FILE]" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$quorbit" --help
expect "--version without a display" 0 "quorbit (Quorbit) " \
    env -u DISPLAY -u WAYLAND_DISPLAY "$quorbit" --version
expect "an unknown option" 2 "quorbit: unrecognized option '--bogus'" \
    env QT_QPA_PLATFORM=offscreen "$quorbit" --bogus
expect "two files" 2 "quorbit: one FILE at most" env QT_QPA_PLATFORM=offscreen "$quorbit" a.txt b.txt
[ "$failures" -eq 0 ]
