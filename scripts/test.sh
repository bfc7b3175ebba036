#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite offscreen with ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
source "$root/scripts/print-queue.sh"
trap stop_print_queue EXIT
start_print_queue
cd "${QUILLANE_BUILD:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${QUILLANE_JOBS:-$(nproc)}"
