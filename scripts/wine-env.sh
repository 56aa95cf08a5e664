# shellcheck shell=bash
# Sourced by the scripts that run Windows builds under Wine: the project's own
# 32-bit prefix under build/, quiet by default, without the Mono and Gecko
# installers. Call zorth_wine_boot before the first wine command.

zorth_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${ZORTH_WINEPREFIX:-$zorth_root/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="

# Creates the prefix once. The lock keeps parallel callers from booting the
# same prefix twice; the marker is written last, so an interrupted boot is
# done again.
zorth_wine_boot() {
  local ready="$WINEPREFIX/.zorth-ready"
  [ -f "$ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$ready" ] && exit 0
    echo "Booting the Wine prefix $WINEPREFIX (once; about 20 s)" >&2
    wineboot --init && wineserver -w || exit 1
    # A crashing program must end at once with its exception code. No crash
    # dialog; and no debugger either: winedbg --auto sometimes ends the crashed
    # program with exit code 0, which would pass a crashed test run.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null &&
      wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f \
        >/dev/null &&
      wineserver -w || exit 1
    touch "$ready"
  ) 9>"$WINEPREFIX.lock"
}

# Boots the prefix and runs a test program of a Windows build under Wine with
# the arguments given, bounded by ZORTH_WINE_TIMEOUT seconds (300 by
# default). Returns the program's code; 124 or 137 when it ran out of time,
# after ending what it left in the prefix.
zorth_wine_run_tests() {
  local program=$1 status=0
  shift
  zorth_wine_boot || return 1
  timeout --kill-after=10 "${ZORTH_WINE_TIMEOUT:-300}" wine "$program" "$@" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "${program##*/} ran out of time; ending what is left in the prefix" >&2
    wineserver -k || true
  fi
  return "$status"
}
