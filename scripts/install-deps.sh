#!/bin/sh
# Installs every Debian package Quorbit needs to build, run and test.
# Only what is missing is installed, so running it again is cheap.
set -eu

PACKAGES="
  build-essential cmake pkg-config make
  clang libclang-rt-14-dev
  libgtest-dev libbenchmark-dev
  libutf8proc-dev libjpeg-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  fonts-dejavu-core
  xvfb xauth xdotool xclip imagemagick x11-utils openbox
  libx11-dev libxfixes-dev
  lintian desktop-file-utils appstream man-db dpkg-dev acl
  python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus-x11 dbus
  qemu-user time
"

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
