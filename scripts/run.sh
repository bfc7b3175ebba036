#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillane in the current folder (its working
# folder, where it keeps its tables and style files). Optional argument: a picture to show.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
binary=${QUILLANE_BUILD:-$root/build}/src/app/quillane
args=()
[ $# -gt 0 ] && args=("$(realpath -m "$1")")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Quillane on a virtual X display (Xvfb)." >&2
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$binary" "${args[@]}"
fi
exec "$binary" "${args[@]}"
