#!/usr/bin/env bash
# Builds the launcher and runs it under Wine in a demo install folder (a path
# with a blank and an ampersand, made fresh each run), with stand-ins for the
# game program and the server script that show what they were started with.
#
#   scripts/demo.sh [--dpi N] [--screenshot FILE] [--headless]
#
# With $DISPLAY set the launcher opens there and the script waits until it is
# closed. Without one (or with --headless) it runs on its own Xvfb display
# with openbox, waits for the window, saves a screenshot of it, closes it and
# exits. ZORTH_DPI=144 (or --dpi 144) runs it at 144 DPI; every DPI gets its
# own Wine prefix under build/, so the setting never leaks into other runs.
# ZORTH_DEMO_DIR sets the install folder (default "build/demo/Velt Demo & Co").
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

dpi=${ZORTH_DPI:-96}
screenshot=
headless=false
[ -n "${DISPLAY:-}" ] || headless=true
while [ $# -gt 0 ]; do
  case $1 in
    --dpi) dpi=${2:?--dpi needs a number}; shift 2 ;;
    --screenshot) screenshot=${2:?--screenshot needs a file}; shift 2 ;;
    --headless) headless=true; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
case $dpi in ''|*[!0-9]*) echo "the DPI must be a number, not '$dpi'" >&2; exit 2 ;; esac
screenshot=${screenshot:-$root/build/demo/screenshot-${dpi}dpi.png}
install=${ZORTH_DEMO_DIR:-$root/build/demo/Velt Demo & Co}
caption='Velt v1.2.2 Launcher'
caption_pattern='^Velt v1\.2\.2 Launcher$'

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target zorthdm_launcher zorthdm_standin
bash scripts/make-demo-install.sh "$install" "$root/build/windows"

export ZORTH_WINEPREFIX=${ZORTH_WINEPREFIX:-$root/build/wineprefix-demo-$dpi}
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
# shellcheck source=scripts/wine-gui.sh
source scripts/wine-gui.sh

launcher_pid=
finish() {
  if [ -n "$launcher_pid" ] && kill -0 "$launcher_pid" 2>/dev/null; then
    # Only the demo's own prefix is ended, never another's.
    wineserver -k 2>/dev/null || true
  fi
  zorth_gui_stop
}
trap finish EXIT

if $headless; then
  zorth_gui_start_display
fi
zorth_gui_prefix "$dpi"

echo "Install folder: $install"
cd "$install"
started=$(date +%s%N)
wine zorthdm_launcher.exe &
launcher_pid=$!

if ! $headless; then
  echo "The launcher runs on $DISPLAY at $dpi DPI; close it to end the demo."
  wait "$launcher_pid" || true
  launcher_pid=
  [ ! -f launched.txt ] || { echo "launched.txt:"; cat launched.txt; }
  exit 0
fi

window=$(zorth_gui_wait_window "$caption_pattern" 60 "$launcher_pid") || {
  echo "no window \"$caption\" within 60 s" >&2
  exit 1
}
shown=$(date +%s%N)
printf 'Window "%s" shown %.2f s after start (%s DPI)\n' "$caption" "$(((shown - started) / 1000000))e-3" "$dpi"

# Time to paint, then the window alone, frame and menu bar included.
sleep 1.5
mkdir -p "$(dirname "$screenshot")"
import -window "$window" "$screenshot"
echo "Screenshot: $screenshot"

# Closed the way a user closes it, so the unload step runs.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 "$launcher_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$launcher_pid" 2>/dev/null; then
  echo "the launcher did not close within 10 s" >&2
  exit 1
fi
launcher_pid=
