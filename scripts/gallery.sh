#!/usr/bin/env bash
# Shows the main window in several window styles side by side: starts Quillane once per style
# under a virtual X display, each time in a fresh working folder whose options table stores
# that style and a start-up picture, screenshots the window and writes docs/gallery.png.
# Usage: scripts/gallery.sh [style ...]   (default: a selection of light and dark styles)
# Needs a build (scripts/build.sh) and xvfb, imagemagick, x11-utils and sqlite3.
# QUILLANE_GALLERY_SHOTS=folder also keeps each full-size screenshot there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${QUILLANE_PROGRAM:-$root/build/src/app/quillane}
output=${QUILLANE_GALLERY:-$root/docs/gallery.png}
display=${QUILLANE_GALLERY_DISPLAY:-:52}
styles=("$@")
[ ${#styles[@]} -gt 0 ] || styles=(Air.Style Dark.style Copper.style Vapor.Style
                                   EmeraldCrystal.Style MaterialOxfordBlue.style)
width=820
height=560

[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A server that was just ended may still hold the display for a moment.
for _ in $(seq 50); do [ -e "/tmp/.X${display#:}-lock" ] || break; sleep 0.1; done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids+=($xvfb)
export DISPLAY=$display
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb could not start on $display" >&2; exit 1; }
# The device link may only look at the loopback interface here.
export QUILLANE_LINK_INTERFACES=lo

# Waits until the window named $1 is on the screen (at most about 30 s).
wait_for_window() {
  for _ in $(seq 300); do
    xwininfo -name "$1" 2>/dev/null | grep -q IsViewable && return 0
    sleep 0.1
  done
  echo "no window '$1' appeared" >&2
  return 1
}

# Starts the program in folder $1 and waits for its main window, named $2.
run_once() {
  (cd "$1" && exec "$program") >"$1/program.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  wait_for_window "$2" || true
}

convert -size 900x600 -seed 11 plasma:steelblue-goldenrod -blur 0x3 \
  -fill 'rgba(255,255,255,0.35)' -draw 'circle 640,170 700,230' "$work/picture.png"

# A first run writes the empty options table that every folder starts from.
mkdir -p "$work/template"
run_once "$work/template" Quillane
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
if [ ! -f "$work/template/Options.cds" ]; then
  echo "the program wrote no options table:" >&2
  cat "$work/template/program.log" >&2
  exit 1
fi

shots=()
for style in "${styles[@]}"; do
  folder="$work/run-${style%%.*}"
  mkdir -p "$folder"
  cp "$work/template/Options.cds" "$folder/"
  # The row the options window's OK would write: style, start-up picture and placement.
  sqlite3 "$folder/Options.cds" "INSERT INTO records(Style, StartPicture, Left, Top, Height, \
Width) VALUES('$style', '$work/picture.png', 20, 20, $height, $width);"
  # The caption names the picture shown.
  run_once "$folder" " Quillane - $work/picture.png"
  xwininfo -name " Quillane - $work/picture.png" >/dev/null 2>&1 ||
    { cat "$folder/program.log" >&2; exit 1; }
  sleep 1 # let it draw
  import -window root -crop "${width}x${height}+20+20" +repage "$work/${style%%.*}.png"
  kill "${pids[-1]}"
  wait "${pids[-1]}" 2>/dev/null || true
  shots+=(-label "$style" "$work/${style%%.*}.png")
  [ -z "${QUILLANE_GALLERY_SHOTS:-}" ] || cp "$work/${style%%.*}.png" "$QUILLANE_GALLERY_SHOTS/"
done

mkdir -p "$(dirname "$output")"
montage "${shots[@]}" -tile 3x -geometry 410x280+6+6 -pointsize 14 -background '#f4f4f4' \
  "$work/gallery.png"
# 256 colours keep the file small enough for the repository.
convert "$work/gallery.png" +dither -colors 256 "PNG8:$output"
echo "wrote $output"
