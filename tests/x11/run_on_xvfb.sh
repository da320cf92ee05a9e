#!/bin/bash
# Runs a test program on an X display of its own, through Qt's xcb
# platform, and stops the display after it.
#
# Usage: run_on_xvfb.sh PROGRAM [ARGUMENTS...]
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../desktop.sh
. "$here/../desktop.sh"

work=$(mktemp -d)
trap 'stop_desktop; rm -rf "$work"' EXIT
start_display "$work" || exit 1
QT_QPA_PLATFORM=xcb "$@"
