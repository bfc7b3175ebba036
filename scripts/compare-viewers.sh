#!/usr/bin/env bash
# Times, for Quillane and for the other picture viewers of the distribution, the launch with a
# picture until that picture's pixels are on screen: Xvfb with openbox, a fresh home folder for
# every launch, ROUNDS rounds (default 11), medians, one table. A second table gives the
# resident memory (Pss) of each viewer with all its processes, SETTLE seconds (default 2) after
# the picture showed. Run by hand (as root: it
# installs the viewers), never in CI. Everything runs in a network namespace of its own, so no
# viewer reaches the network.
#   scripts/compare-viewers.sh [quillane-binary]
# VIEWERS="feh qimgv" limits the other viewers; PICTURES="1000x750" limits the pictures to those
# whose label contains one of the words. The probe looks at every PROBE_STEP-th pixel of the
# screen (default 8), PROBE_PAUSE seconds apart (default 0: it looks again at once). Looking
# without a pause keeps a core and the X server busy, which on a two-core machine slows most
# the viewers that work on two threads; PROBE_STEP=16 PROBE_PAUSE=0.003 leaves them that core.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quillane=${1:-${QUILLANE_BIN:-$root/build/src/app/quillane}}
rounds=${ROUNDS:-11}
settle=${SETTLE:-2}
viewers=(feh qimgv geeqie eog gthumb gwenview)

if [[ ${COMPARE_VIEWERS_INSIDE:-} != 1 ]]; then
    available=()
    for viewer in "${viewers[@]}"; do
        # grep -q would stop reading early, and apt-cache's broken pipe would fail the pipeline.
        if apt-cache policy "$viewer" | grep 'Candidate: [0-9]' >/dev/null; then
            available+=("$viewer")
        else
            echo "not in this distribution: $viewer" >&2
        fi
    done
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        -o DPkg::Lock::Timeout=600 xvfb xauth x11-utils openbox imagemagick python3 "${available[@]}" >&2
    [[ -x $quillane ]] || { echo "no Quillane binary at $quillane (build first)" >&2; exit 1; }
    exec unshare -n env COMPARE_VIEWERS_INSIDE=1 QUILLANE_BIN="$quillane" ROUNDS="$rounds" SETTLE="$settle" \
        VIEWERS="${VIEWERS:-}" PICTURES="${PICTURES:-}" PROBE_STEP="${PROBE_STEP:-8}" \
        PROBE_PAUSE="${PROBE_PAUSE:-0}" \
        bash "${BASH_SOURCE[0]}"
fi

ip link set lo up
work=$(mktemp -d /tmp/compare-viewers.XXXXXX)
# A display nobody else uses.
number=90
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
display=:$number
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
openbox=
cleanup() {
    kill $openbox "$xvfb" 2>/dev/null || true
    wait $openbox "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
HOME=$work/openbox-home openbox >/dev/null 2>&1 &
openbox=$!
sleep 1

python3 - "$work" "$QUILLANE_BIN" "$ROUNDS" "$SETTLE" <<'PYTHON'
import ctypes, os, shutil, signal, statistics, subprocess, sys, tempfile, time

work, quillane, rounds, settle = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])

# The pictures: a noisy purple that no viewer's own interface shows, noisy so that it costs
# a decoder what a photo costs.
def make(name, size, extra=()):
    path = os.path.join(work, name)
    subprocess.run(["convert", "-size", size, "xc:#b43cb4", "-attenuate", "0.6",
                    "+noise", "Gaussian", *extra, path], check=True)
    return path

wanted = os.environ.get("PICTURES", "").split()
pictures = [
    (label, make(*recipe))
    for label, recipe in [
        ("24 MP JPEG (6000x4000)", ("photo24.jpg", "6000x4000", ["-quality", "90"])),
        ("24 MP PNG", ("photo24.png", "6000x4000")),
        ("1000x750 JPEG", ("photo1.jpg", "1000x750", ["-quality", "90"])),
    ]
    if not wanted or any(word in label for word in wanted)
]

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_char_p),
                ("f", ctypes.c_void_p * 6)]


dpy = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(dpy)
WIDTH, HEIGHT = 1280, 800
STEP, PAUSE = int(os.environ["PROBE_STEP"]), float(os.environ["PROBE_PAUSE"])
libc = ctypes.CDLL("libc.so.6")


def purple_share():
    """Share of sampled screen points that show the picture's purple."""
    image = ctypes.cast(x11.XGetImage(dpy, root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 2),
                        ctypes.POINTER(XImage))
    img = image.contents
    raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
    stride = img.bytes_per_line
    hits = total = 0
    for y in range(0, HEIGHT, STEP):
        row = y * stride
        for x in range(0, WIDTH, STEP):
            b, g, r = raw[row + 4 * x], raw[row + 4 * x + 1], raw[row + 4 * x + 2]
            total += 1
            if r > 110 and b > 110 and g < 110 and abs(r - b) < 70:
                hits += 1
    destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(img.f[1])
    destroy(ctypes.cast(image, ctypes.c_void_p))
    return hits / total


def command(viewer, picture):
    return {
        "Quillane": [quillane, "--open", picture],
        "feh": ["feh", picture],
        "qimgv": ["qimgv", picture],
        "geeqie": ["geeqie", picture],
        "eog": ["eog", picture],
        "gThumb": ["gthumb", picture],
        "Gwenview": ["gwenview", picture],
    }[viewer]


chosen = os.environ.get("VIEWERS", "").split()
viewers = ["Quillane"] + [name for name, program in
                          [("feh", "feh"), ("qimgv", "qimgv"), ("geeqie", "geeqie"),
                           ("eog", "eog"), ("gThumb", "gthumb"), ("Gwenview", "gwenview")]
                          if shutil.which(program) and (not chosen or program in chosen)]


def until(condition, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        if PAUSE:
            time.sleep(PAUSE)
    return False


def group_resident_mb(group):
    """Resident memory of the process group in MB: each process's proportional share (Pss),
    so that the libraries its processes share count once."""
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[2]) != group:  # the process group
                continue
            with open(f"/proc/{entry}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1024


def once(viewer, picture):
    home = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
               XDG_CACHE_HOME=home + "/.cache", XDG_DATA_HOME=home + "/.local/share",
               XDG_RUNTIME_DIR=home, QUILLANE_LINK_INTERFACES="lo", NO_AT_BRIDGE="1")
    start = time.monotonic()
    process = subprocess.Popen(command(viewer, picture), cwd=home, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    shown = until(lambda: purple_share() > 0.05, 30)
    elapsed = time.monotonic() - start
    resident = None
    if shown:
        time.sleep(settle)
        resident = group_resident_mb(process.pid)
    os.killpg(process.pid, signal.SIGKILL)
    process.wait()
    until(lambda: purple_share() < 0.01, 10)
    shutil.rmtree(home, ignore_errors=True)
    return (elapsed, resident) if shown else None


results, memory = {}, {}
for label, picture in pictures:
    for viewer in viewers:
        once(viewer, picture)  # one launch to warm the file cache
        runs = [once(viewer, picture) for _ in range(rounds)]
        good = [r for r in runs if r is not None]
        enough = len(good) > rounds // 2
        results[(label, viewer)] = statistics.median(r[0] for r in good) if enough else None
        memory[(label, viewer)] = statistics.median(r[1] for r in good) if enough else None
        print(f"# {label}, {viewer}: {['-' if r is None else round(r[0], 3) for r in runs]}, "
              f"{['-' if r is None else round(r[1]) for r in runs]} MB",
              file=sys.stderr, flush=True)


def table(title, values, cell):
    print(title)
    print("| picture | " + " | ".join(viewers) + " |")
    print("|---|" + "---|" * len(viewers))
    for label, _ in pictures:
        cells = ["failed" if values[(label, v)] is None else cell(values[(label, v)])
                 for v in viewers]
        print(f"| {label} | " + " | ".join(cells) + " |")


table(f"Launch until the picture is on screen, median of {rounds} rounds (s); the probe looks at "
      f"every {STEP}th pixel, {PAUSE * 1000:g} ms apart", results,
      lambda seconds: f"{seconds:.2f} s")
print()
table(f"Resident memory (proportional set size) of all the viewer's processes, {settle:g} s "
      f"after the picture showed, median (MB)", memory, lambda mb: f"{mb:.0f}")
for _, picture in pictures:
    os.remove(picture)
PYTHON
