#!/bin/bash
# A packager's build: -DBUILD_TESTING=OFF in a scratch folder, with the
# test-only packages hidden from CMake. Both programs must build, and no
# test or benchmark program may be part of it.
#
# Usage: build_without_tests.sh SOURCE_DIR
set -euo pipefail

SOURCE_DIR=$(cd "$1" && pwd)
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

cmake -S "$SOURCE_DIR" -B "$SCRATCH" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON >"$SCRATCH/configure.log" 2>&1 \
    || { cat "$SCRATCH/configure.log"; exit 1; }
cmake --build "$SCRATCH" -j"$(nproc)" >"$SCRATCH/build.log" 2>&1 || { tail -40 "$SCRATCH/build.log"; exit 1; }
built=$(ls "$SCRATCH/bin" | grep -v '^help$' | tr '\n' ' ')
if [ "$built" != "quorbit zibbly " ]; then
    echo "FAIL: expected only quorbit and zibbly, built: $built"
    exit 1
fi
echo "ok: quorbit and zibbly built without any test package"
