#!/usr/bin/env bash
# Configures and builds Quillane, its tests and its benchmark into build/ (or $QUILLANE_BUILD).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILLANE_BUILD:-$root/build}
jobs=${QUILLANE_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
