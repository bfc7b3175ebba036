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
jobs=${QUILLANE_JOBS:-$(nproc)}
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  # As root (as in CI) the suite runs in a network namespace of its own, with only loopback:
  # nothing the device-link tests send can leave the machine.
  QT_QPA_PLATFORM=offscreen unshare -n sh -c \
    'ip link set lo up && exec ctest --output-on-failure -j "$1"' sh "$jobs"
else
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
fi
