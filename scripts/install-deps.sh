#!/bin/sh
# Installs the Debian packages Quorbit needs: `run` what building and
# running the two programs need, `test` that and everything the tests,
# benchmarks and package checks need (the default). Only what is missing
# is installed, so running it again is cheap.
#
# Usage: install-deps.sh [run|test]
set -eu

RUN_PACKAGES="
  build-essential cmake pkg-config make
  libutf8proc-dev libjpeg-dev libxcb1-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  fonts-dejavu-core
"
TEST_PACKAGES="
  clang libclang-rt-14-dev
  libgtest-dev libbenchmark-dev
  qt6-translations-l10n
  xvfb xauth xdotool xclip imagemagick x11-utils openbox
  qt6-wayland sway grim wtype wl-clipboard qt6-gtk-platformtheme
  libx11-dev libxfixes-dev
  lintian desktop-file-utils appstream man-db dpkg-dev acl locales
  python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus-x11 dbus
  qemu-user time
"

case "${1:-test}" in
    run) PACKAGES=$RUN_PACKAGES ;;
    test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES" ;;
    *) echo "usage: install-deps.sh [run|test]" >&2; exit 2 ;;
esac

missing=""
for package in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
        *"ok installed") ;;
        *) missing="$missing $package" ;;
    esac
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
else
    as_root="sudo"
fi

echo "Installing:$missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086 # the package list is meant to split into words
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
