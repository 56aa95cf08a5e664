#!/usr/bin/env bash
# Smoke check of the real launcher under Wine, on a private Xvfb display: it
# starts in a fresh install folder and shows its window, clears generic skins
# left from an earlier launch, starts with the focus on the first character,
# moves it with Tab, Shift+Tab and the arrows, and on closing clears the
# generic skins again and ends. Also checks that the .exe needs no DLL beyond
# Windows' own. Prints one line per check and "N passed, M failed"; exits
# non-zero when a check failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target zorthdm_launcher zorthdm_standin window_probe >/dev/null

export ZORTH_WINEPREFIX=${ZORTH_WINEPREFIX:-$root/build/wineprefix-smoke}
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
# shellcheck source=scripts/wine-gui.sh
source scripts/wine-gui.sh

caption='Velt v1.2.2 Launcher'
probe="$root/build/windows/e2e/window_probe.exe"
work=$(mktemp -d "$root/build/smoke.XXXXXX")
install="$work/Velt Smoke & Co"
skins=(m_handh.tga w_sclaw.wal w_glove.wal)
# Control ids of the window's control table.
id_optArlen=1002
id_optSelka=1003
id_lblSkills=1006
id_cboConfig=1011

passed=0 failed=0
check() {
  local what=$1; shift
  if "$@"; then
    passed=$((passed + 1)); echo "ok     $what"
  else
    failed=$((failed + 1)); echo "FAILED $what"
  fi
}

launcher_pid=
finish() {
  if [ -n "$launcher_pid" ] && kill -0 "$launcher_pid" 2>/dev/null; then
    wineserver -k 2>/dev/null || true
  fi
  zorth_gui_stop
  rm -rf -- "$work"
}
trap finish EXIT

make_generic_skins() {
  local skin
  for skin in "${skins[@]}"; do echo "generic $skin" >"$install/data/skins/$skin"; done
}
no_generic_skins() {
  local skin
  for skin in "${skins[@]}"; do [ ! -e "$install/data/skins/$skin" ] || return 1; done
}
text_is() { [ "$(wine "$probe" "$caption" text "$1" 2>/dev/null | tr -d '\r')" = "$2" ]; }
focus_is() { [ "$(wine "$probe" "$caption" focus 2>/dev/null | tr -d '\r')" = "$1" ]; }
running() { kill -0 "$launcher_pid" 2>/dev/null; }
ended_within() {
  for _ in $(seq 1 $(($1 * 10))); do running || return 0; sleep 0.1; done
  return 1
}

# A player copies the one .exe: it may only need DLLs that every Windows has.
system_dlls_only() {
  local dll
  dll=$(i686-w64-mingw32-objdump -p "$root/build/windows/app/zorthdm_launcher.exe" | sed -n 's/^\s*DLL Name: //p') ||
    return 1
  [ -n "$dll" ] || return 1
  ! grep -v -i -x -E '(kernel32|user32|gdi32|comctl32|msimg32|shell32|ole32|oleaut32|advapi32|msvcrt)\.dll' <<<"$dll"
}
check "zorthdm_launcher.exe imports system DLLs only" system_dlls_only

bash scripts/make-demo-install.sh "$install" "$root/build/windows" >/dev/null
make_generic_skins
zorth_gui_start_display
zorth_gui_prefix 96

started=$(date +%s%N)
(cd "$install" && exec wine zorthdm_launcher.exe) &
launcher_pid=$!
window=
if window=$(zorth_gui_wait_window '^Velt v1\.2\.2 Launcher$' 60 "$launcher_pid") &&
  wine "$probe" "$caption" wait 30; then
  printf 'window shown %.2f s after start\n' "$((($(date +%s%N) - started) / 1000000))e-3"
fi
check "the window \"$caption\" is shown within 60 s" test -n "$window"
if [ -z "$window" ]; then
  echo "$passed passed, $((failed + 1)) failed (the rest needs the window)"
  exit 1
fi

check "start-up cleared the generic skins" no_generic_skins
check "the focus starts on optArlen" focus_is "$id_optArlen"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Tab
check "Tab moves the focus to cboConfig" focus_is "$id_cboConfig"
xdotool key --clearmodifiers shift+Tab
check "Shift+Tab moves it back to optArlen" focus_is "$id_optArlen"
xdotool key --clearmodifiers Down
check "Down moves the focus to optSelka" focus_is "$id_optSelka"
check "and shows Selka's skills" text_is "$id_lblSkills" "Attack and Speed boost"
xdotool key --clearmodifiers Up
check "Up turns optArlen on again" text_is "$id_lblSkills" "Attack and Acro boost"

make_generic_skins
check "the launcher still runs" running
wine "$probe" "$caption" close
check "closing ends the launcher within 20 s" ended_within 20
check "closing cleared the generic skins" no_generic_skins
launcher_pid=

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
