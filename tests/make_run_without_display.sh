#!/bin/bash
# `make run` without a display says so and exits before it installs or
# builds anything.
set -u
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
said=$(env -u DISPLAY -u WAYLAND_DISPLAY make -s -C "$source_dir" run BUILD_DIR="$scratch/build" 2>&1 </dev/null)
status=$?
failures=0
[ "$status" -ne 0 ] || { echo "FAIL: make run succeeded without a display"; failures=1; }
case "$said" in
    "make run: no display to show Quorbit on"*) echo "ok: $said" | head -1 ;;
    *) echo "FAIL: said: $said"; failures=1 ;;
esac
[ ! -e "$scratch/build" ] || { echo "FAIL: make run built before it looked for a display"; failures=1; }
[ "$failures" -eq 0 ]
