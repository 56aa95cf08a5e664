# Helpers of the end-to-end scenarios: checks that print one line each, a
# fresh install folder, starting and watching the real launcher under Wine,
# the driver, real input with xdotool, and the records the stand-ins write.
# Sourced by scripts/test-e2e.sh, which exports the E2E_* settings below, by
# the shell that runs each scenario on its own, and by
# scripts/test-wine-smoke.sh. The tables are used by e2e/scenarios.sh.
# E2E_STANDINS and E2E_STANDINS_WIN, the browser stand-ins' folder, are needed
# only by the prefix's preparation and the scenarios that use them.
# shellcheck shell=bash disable=SC2034

: "${E2E_ROOT:?}" "${E2E_BUILD:?}" "${E2E_WORK:?}" "${E2E_SHOTS:?}"

launcher_caption='Velt v1.2.2 Launcher'
driver_exe="$E2E_BUILD/e2e/driver.exe"

# The launcher's fixed control ids, by control name.
declare -A id=(
  [fraCharacter]=1001 [optArlen]=1002 [optSelka]=1003 [optGorrim]=1004 [lblSkillsHeading]=1005
  [lblSkills]=1006 [imgArlen]=1007 [imgSelka]=1008 [imgGorrim]=1009 [fraConfig]=1010 [cboConfig]=1011
  [chkDedicatedServer]=1012 [chkPublic]=1013 [lblPort]=1014 [txtPort]=1015 [fraCommandLine]=1016
  [txtCommandLine]=1017 [chkTavrixDMMod]=1018 [cmdLaunch]=1019 [cmdExit]=1020
)

# The character roster as a player meets it: option, portrait, skills text,
# and the name its skin files carry.
options=(optArlen optSelka optGorrim)
portraits=(imgArlen imgSelka imgGorrim)
skills=('Attack and Acro boost' 'Attack and Speed boost' 'Power and Vitality boost')
skin_owner=(arlen selka gorrim)
generic_skins=(m_handh.tga w_sclaw.wal w_glove.wal)

scenario=${E2E_SCENARIO:-setup}
scenario_dir="$E2E_WORK/$scenario"
install=
root=
launcher_pid=

# ---- checks ---------------------------------------------------------------

# Counted for a caller that runs its checks in this shell; the e2e suite
# counts the lines instead, since each scenario has a shell of its own.
checks_passed=0
checks_failed=0

# Texts in failure messages are quoted, so blanks at either end show.
pass() {
  checks_passed=$((checks_passed + 1))
  printf 'ok     %s: %s\n' "$scenario" "$1"
}
fail() {
  checks_failed=$((checks_failed + 1))
  printf 'FAILED %s: %s\n' "$scenario" "$1"
  shift
  local line
  for line in "$@"; do printf '         %s\n' "$line"; done
  # The screen as it was at the scenario's first failure.
  [ -e "$E2E_SHOTS/failed-$scenario.png" ] || screenshot "failed-$scenario" root
}

expect_eq() {
  if [ "$2" == "$3" ]; then pass "$1"; else fail "$1" "expected \"$2\"" "but got  \"$3\""; fi
}

# WHAT EXPECTED-FILE ACTUAL-FILE: same bytes; a difference is shown with
# line ends made visible.
expect_same_file() {
  if [ ! -e "$3" ]; then
    fail "$1" "$(short "$3") does not exist"
  elif cmp -s "$2" "$3"; then
    pass "$1"
  else
    local difference
    difference=$(diff <(cat -A "$2") <(cat -A "$3") | head -n 12)
    mapfile -t lines <<<"$difference"
    fail "$1" "$(short "$3") differs from what was expected (< expected, > actual):" "${lines[@]}"
  fi
}

expect_exists() { if [ -e "$2" ]; then pass "$1"; else fail "$1" "$(short "$2") does not exist"; fi; }
expect_absent() { if [ ! -e "$2" ]; then pass "$1"; else fail "$1" "$(short "$2") exists"; fi; }

# The path below the scenario's folder, for messages.
short() { printf '%s' "${1#"$scenario_dir"/}"; }

# ---- install folder ---------------------------------------------------------

# A fresh demo install in the scenario's folder; FOLDER may hold any
# character a Windows folder name can.
new_install() {
  install="$scenario_dir/${1:-Velt}"
  bash "$E2E_ROOT/scripts/make-demo-install.sh" "$install" "$E2E_BUILD" >/dev/null
  # How Windows programs in the prefix see that folder: the install root.
  root=$(timeout 60 wine winepath -w "$install" 2>/dev/null | tr -d '\r')
  [ -n "$root" ] || fail "the install folder has a Windows path" "winepath gave nothing for $install"
}

make_generic_skins() {
  local skin
  for skin in "${generic_skins[@]}"; do echo "generic $skin from an earlier launch" >"$install/data/skins/$skin"; done
}

expect_no_generic_skins() {
  local skin left=()
  for skin in "${generic_skins[@]}"; do [ ! -e "$install/data/skins/$skin" ] || left+=("$skin"); done
  if [ ${#left[@]} -eq 0 ]; then pass "$1"; else fail "$1" "still there: ${left[*]}"; fi
}

# The temporary files a launch left in the data folder: a config's ".new" or
# current.cfg's ".tmp", with or without the random tail ("~" and eight hex
# digits) that the launcher adds.
expect_no_temporaries() {
  local left
  left=$(find "$install/data" -maxdepth 1 \( -name '*.new' -o -name '*.new~*' -o -name '*.tmp' -o -name '*.tmp~*' \) \
    -printf '%f ')
  expect_eq "$1" "" "$left"
}

# The three generic skins equal the files of the character row.
expect_skins_of() {
  local row=$1 skin stem extension source problems=()
  for skin in "${generic_skins[@]}"; do
    stem=${skin%.*} extension=${skin##*.}
    source="$install/data/skins/${stem}_${skin_owner[row]}.$extension"
    if [ ! -e "$install/data/skins/$skin" ]; then
      problems+=("data\\skins\\$skin is missing")
    elif ! cmp -s "$source" "$install/data/skins/$skin"; then
      problems+=("data\\skins\\$skin holds \"$(head -c 80 "$install/data/skins/$skin")\", expected \"$(cat "$source")\"")
    fi
  done
  if [ ${#problems[@]} -eq 0 ]; then
    pass "the generic skins are ${skin_owner[row]}'s"
  else
    fail "the generic skins are ${skin_owner[row]}'s" "${problems[@]}"
  fi
}

expect_character_skins_kept() {
  local name stem missing=()
  for name in "${skin_owner[@]}"; do
    for stem in m_handh w_sclaw w_glove; do
      compgen -G "$install/data/skins/${stem}_$name.*" >/dev/null || missing+=("${stem}_$name")
    done
  done
  if [ ${#missing[@]} -eq 0 ]; then pass "the nine character skins are all kept"; else
    fail "the nine character skins are all kept" "missing: ${missing[*]}"; fi
}

# WHICH: active (only pak5.pak) or parked (only unused_pak5.pak).
expect_pak() {
  local what=$1 want=$2 state
  if [ -e "$install/data/pak5.pak" ] && [ ! -e "$install/data/unused_pak5.pak" ]; then
    state=active
  elif [ ! -e "$install/data/pak5.pak" ] && [ -e "$install/data/unused_pak5.pak" ]; then
    state=parked
  else
    state="pak5.pak $( [ -e "$install/data/pak5.pak" ] && echo present || echo absent), unused_pak5.pak $( [ -e "$install/data/unused_pak5.pak" ] && echo present || echo absent)"
  fi
  expect_eq "$what" "$want" "$state"
}

# ---- the launcher -----------------------------------------------------------

# Starts the launcher in the install folder, as a player's double-click does,
# with any VAR=value given. Fails the scenario's step when no window shows.
start_launcher() {
  (cd "$install" && exec env "$@" wine zorthdm_launcher.exe) >>"$scenario_dir/wine.log" 2>&1 &
  launcher_pid=$!
  echo "$launcher_pid" >>"$scenario_dir/pids"
  if drive wait 60; then return 0; fi
  fail "the launcher shows its window within 60 s" "$(tail -n 3 "$scenario_dir/wine.log" 2>/dev/null)"
  return 1
}

launcher_running() { [ -n "$launcher_pid" ] && kill -0 "$launcher_pid" 2>/dev/null; }

launcher_ended_within() {
  local seconds=$1
  for _ in $(seq 1 $((seconds * 10))); do
    launcher_running || return 0
    sleep 0.1
  done
  return 1
}

expect_launcher_ended() {
  if launcher_ended_within "${2:-20}"; then pass "$1"; else fail "$1" "the launcher still runs after ${2:-20} s"; fi
}

expect_launcher_stays() {
  sleep 0.3
  if launcher_running && drive wait 1; then pass "$1"; else fail "$1" "the launcher or its window is gone"; fi
}

# Ends a launcher still running at the end of a scenario: as the close box
# would, else by its process id.
stop_launcher() {
  launcher_running || return 0
  drive ok 1 >/dev/null 2>&1 || true
  drive close >/dev/null 2>&1 || true
  launcher_ended_within 10 && return 0
  kill "$launcher_pid" 2>/dev/null || true
  launcher_ended_within 5 || kill -9 "$launcher_pid" 2>/dev/null || true
}

# Steps a scenario adds for its shell to run when it ends, however it ends,
# after the launcher has been stopped.
at_end=()
end_scenario() {
  stop_launcher
  local step
  for step in "${at_end[@]}"; do $step >/dev/null 2>&1 || true; done
}

# The driver, bounded in time; output without Windows line ends.
drive() {
  local status=0 output
  output=$(timeout --kill-after=5 60 wine "$driver_exe" "$@" 2>>"$scenario_dir/driver.log") || status=$?
  printf '%s' "$output" | tr -d '\r'
  [ -z "$output" ] || echo
  return "$status"
}

# One control's line of `driver window`: ID VISIBLE LEFT TOP WIDTH HEIGHT CHECK TEXT.
control_line() { sed -n "s/^control $1 //p" <<<"$2"; }
control_text() { control_line "$1" "$2" | cut -d' ' -f7-; }
control_visible() { control_line "$1" "$2" | cut -d' ' -f1; }
control_check() { control_line "$1" "$2" | cut -d' ' -f6; }

# The control name of a control id, as `driver focus` prints one.
name_of_id() {
  local name
  for name in "${!id[@]}"; do [ "${id[$name]}" = "$1" ] && { echo "$name"; return; }; done
  echo "id-$1"
}

# The message box's fields, one "name value" line each, from `driver message`.
message_field() { sed -n "s/^$1 //p" <<<"$2"; }

expect_message() {
  local what=$1 title=$2 text=$3 icon=$4 box
  if ! box=$(drive message 15); then
    fail "$what: a message box shows" "no message box of the launcher within 15 s"
    return 1
  fi
  expect_eq "$what: its title" "$title" "$(message_field title "$box")"
  expect_eq "$what: its text" "$text" "$(message_field text "$box")"
  expect_eq "$what: its icon" "$icon" "$(message_field icon "$box")"
  expect_eq "$what: its buttons" "OK" "$(message_field buttons "$box")"
  expect_eq "$what: it is modal to the window" "1" "$(message_field modal "$box")"
}

expect_no_message() {
  if drive message 1 >/dev/null 2>&1; then
    fail "$1" "$(drive message 1 | tr '\n' ';')"
  else
    pass "$1"
  fi
}

press_ok() {
  drive ok 10 >/dev/null || fail "the message box goes with its OK button" "$(tail -n 1 "$scenario_dir/driver.log")"
}

# ---- real input ---------------------------------------------------------------

launcher_xid() { xdotool search --name "^${launcher_caption//./\\.}\$" 2>/dev/null | head -n1; }

# Brings the launcher window to the front, as a click on it would, so keys
# go to it.
activate_launcher() {
  local xid
  xid=$(launcher_xid)
  [ -n "$xid" ] || return 1
  xdotool windowactivate --sync "$xid" >/dev/null 2>&1 || true
  sleep 0.2
}

keys() { xdotool key --clearmodifiers --delay 60 "$@"; }

# A real mouse click on the middle of a control.
mouse_click_control() {
  local point
  point=$(drive point "${id[$1]}") || return 1
  # shellcheck disable=SC2086
  xdotool mousemove --sync $point click 1
}

# ---- stand-in records ---------------------------------------------------------

launch_record="launched.txt"

# Waits until a stand-in has written its record in the install folder.
wait_for_record() {
  local seconds=${1:-20}
  for _ in $(seq 1 $((seconds * 10))); do
    grep -q '^working folder=' "$install/$launch_record" 2>/dev/null && sleep 0.2 && return 0
    sleep 0.1
  done
  return 1
}

record_count() { grep -c '^program=' "$install/$launch_record" 2>/dev/null || true; }
record_field() { sed -n "s/^$1=//p" "$2" | sed 's/\r$//' | head -n1; }

# ---- the browser object --------------------------------------------------------

# Where "InternetExplorer.Application" is served from; the prefix's own value
# is kept in ie_server_saved when the suite prepares the prefix.
ie_server_key='HKCR\CLSID\{0002DF01-0000-0000-C000-000000000046}\LocalServer32'
ie_server_saved="$WINEPREFIX/.zorth-e2e-ie-server"

use_browser_object_standin() {
  timeout 60 wine reg add "$ie_server_key" /ve /d "\"${E2E_STANDINS_WIN:?}\\browser_object.exe\"" /f >/dev/null 2>&1
}

use_wine_browser_object() {
  [ -s "$ie_server_saved" ] || return 1
  timeout 60 wine reg add "$ie_server_key" /ve /d "$(cat "$ie_server_saved")" /f >/dev/null 2>&1
}

# ---- the prefix -------------------------------------------------------------------

# The prefix, once and serially, before any scenario: booted, at the DPI
# asked for, with the browser stand-ins in place. A stand-in program opens
# .html files; the browser object stays Wine's own except while the scenario
# that puts its stand-in there runs.
prepare_prefix() {
  local dpi=$1 current
  # A new DPI takes effect once every process of the prefix has ended.
  timeout 30 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
  zorth_gui_prefix "$dpi" || return 1
  mkdir -p "${E2E_STANDINS:?}"
  cp "$E2E_BUILD/e2e/page_viewer.exe" "$E2E_BUILD/e2e/browser_object.exe" "$E2E_STANDINS/"
  local viewer="\"${E2E_STANDINS_WIN:?}\\page_viewer.exe\" \"%1\""
  timeout 60 wine reg add 'HKCR\.html' /ve /d ZorthE2E.Page /f >/dev/null 2>&1 &&
    timeout 60 wine reg add 'HKCR\ZorthE2E.Page\shell\open\command' /ve /d "$viewer" /f >/dev/null 2>&1 || return 1
  current=$(timeout 60 wine reg query "$ie_server_key" /ve 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *(Default) *REG_SZ *//p')
  if [ ! -s "$ie_server_saved" ] && [ -n "$current" ] && [[ $current != *zorth-e2e* ]]; then
    printf '%s' "$current" >"$ie_server_saved"
  fi
  if [ "$current" != "$(cat "$ie_server_saved" 2>/dev/null)" ]; then use_wine_browser_object || return 1; fi
}

# ---- screenshots ---------------------------------------------------------------

# screenshot NAME [root]: the launcher window, or the whole screen.
screenshot() {
  local name=$1 what=${2:-window} xid
  mkdir -p "$E2E_SHOTS"
  if [ "$what" = window ] && xid=$(launcher_xid) && [ -n "$xid" ]; then
    import -window "$xid" "$E2E_SHOTS/$name.png" 2>/dev/null || true
  else
    import -window root "$E2E_SHOTS/$name.png" 2>/dev/null || true
  fi
}
