# shellcheck shell=bash
# Sourced after scripts/wine-env.sh by the scripts that show the launcher's
# window under Wine: a private X display, the prefix's look, and waiting for a
# window. Set ZORTH_WINEPREFIX to a prefix of the caller's own before sourcing
# wine-env.sh: these functions change its settings and end its processes.

zorth_xvfb_pid=
zorth_wm_pid=

# Starts Xvfb on a free display with openbox on it, and points DISPLAY there.
zorth_gui_start_display() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  zorth_xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  if [ ! -s "$display_file" ]; then
    rm -f "$display_file"
    echo "Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=":$(head -n1 "$display_file")"
  export DISPLAY
  rm -f "$display_file"
  openbox --sm-disable >/dev/null 2>&1 &
  zorth_wm_pid=$!
}

# Ends what runs in the prefix, then the display started above (Wine's
# desktop process must be gone before its display is).
zorth_gui_stop() {
  if [ -n "$zorth_xvfb_pid" ]; then
    timeout 20 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
    [ -z "$zorth_wm_pid" ] || kill "$zorth_wm_pid" 2>/dev/null || true
    kill "$zorth_xvfb_pid" 2>/dev/null || true
    zorth_xvfb_pid='' zorth_wm_pid=
  fi
}

# Boots the prefix and gives it the DPI (default 96) and the look of Windows:
# Wine's own fonts (Debian's fonts-wine, where this Wine finds them: MS Sans
# Serif, and Marlett for the caption buttons) and the window frame drawn by
# Wine rather than by the window manager. Done once per setting.
zorth_gui_prefix() {
  local dpi=${1:-96} settings="$WINEPREFIX/.zorth-gui-settings"
  zorth_wine_boot || return 1
  [ "$(cat "$settings" 2>/dev/null)" = "dpi=$dpi" ] && return 0
  if [ -d /usr/share/wine/fonts ]; then
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null &&
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null &&
    wineserver -w || return 1
  echo "dpi=$dpi" >"$settings"
}

# Prints the X window id of the first window whose title matches the regular
# expression, once one appears within the seconds given; fails sooner when the
# process (a pid) has ended.
zorth_gui_wait_window() {
  local pattern=$1 seconds=$2 pid=$3 window
  local tries=$((seconds * 10))
  for _ in $(seq 1 "$tries"); do
    window=$(xdotool search --name "$pattern" 2>/dev/null | head -n1) || true
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
