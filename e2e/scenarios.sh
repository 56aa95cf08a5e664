# The end-to-end scenarios: each one starts the real launcher in a fresh
# install folder, drives it as a player does and checks what the player and
# the game see. Sourced after e2e/lib.sh; scripts/test-e2e.sh runs each
# scenario_* function in a shell of its own, in the order of scenarios_96dpi,
# then scenarios_144dpi after switching the prefix's DPI.
# Names are shared with e2e/lib.sh and scripts/test-e2e.sh.
# shellcheck shell=bash disable=SC2034,SC2154

scenarios_96dpi=(
  layout_96dpi
  startup_clears_old_skins
  list_in_listing_order
  list_empty_or_missing_data
  tab_cycle_first_character
  tab_cycle_third_character
  tab_cycle_dedicated
  client_arlen
  client_selka_real_input
  client_gorrim_demo_mod
  client_empty_command_line
  server_public_off
  server_public_on_and_port
  server_empty_port
  server_empty_command_line
  launch_without_config
  game_program_missing
  server_script_missing
  exit_button_clears_skins
  close_box_clears_skins
  about_box
  help_browser_object
  help_wine_browser
  help_fallback_page_viewer
  folder_with_blanks
  folder_with_specials
  folder_with_non_ascii
  config_name_with_blanks_and_ampersand
  read_only_skins
  config_named_like_a_device
  links_at_the_launchers_names
  links_to_the_players_files_elsewhere
  install_folder_over_260
  config_name_running_commands
  config_name_with_a_blank
  server_text_at_cmd_limit
)
scenarios_144dpi=(layout_144dpi)

# ---- the window's layout ------------------------------------------------------

# The window definition: a control inside a frame is measured from the
# frame's corner, a control on the window from the client area's corner.
#   name               frame           left  top   width height
layout_table='
fraCharacter       -               240   120   4215  2535
optArlen           fraCharacter    240   360   1695  435
optSelka           fraCharacter    240   720   1695  435
optGorrim          fraCharacter    240   1080  1935  435
lblSkillsHeading   fraCharacter    240   1800  2055  255
lblSkills          fraCharacter    240   2040  2055  375
imgArlen           fraCharacter    2685  240   1035  2220
imgSelka           fraCharacter    2760  240   840   2220
imgGorrim          fraCharacter    2640  240   1110  2220
fraConfig          -               240   2760  4215  1215
cboConfig          fraConfig       240   360   3735  315
chkDedicatedServer fraConfig       240   820   1095  255
chkPublic          fraConfig       1920  820   855   255
lblPort            fraConfig       2870  840   375   255
txtPort            fraConfig       3240  785   735   315
fraCommandLine     -               240   4080  4215  855
txtCommandLine     fraCommandLine  240   360   3735  315
chkTavrixDMMod     -               480   5085  1695  255
cmdLaunch          -               2265  5040  1095  375
cmdExit            -               3360  5040  1095  375
'

# Caption or text at start, and the check state of boxes and options.
declare -A start_text=(
  [fraCharacter]='Select Character' [optArlen]='Arlen Tovich' [optSelka]='Selka Orrin'
  [optGorrim]='Gorrim Baxtell' [lblSkillsHeading]='Skills:' [lblSkills]='Attack and Acro boost'
  [imgArlen]='' [imgSelka]='' [imgGorrim]='' [fraConfig]='Current Config' [cboConfig]=''
  [chkDedicatedServer]='Dedicated' [chkPublic]='Public' [lblPort]='Port:' [txtPort]='27992'
  [fraCommandLine]='Command Line' [txtCommandLine]='+set console 1' [chkTavrixDMMod]='Tavrix demo mod'
  [cmdLaunch]='Launch' [cmdExit]='Exit'
)
declare -A start_check=(
  [optArlen]=1 [optSelka]=0 [optGorrim]=0 [chkDedicatedServer]=0 [chkPublic]=0 [chkTavrixDMMod]=0
)
hidden_at_start=' chkPublic lblPort txtPort imgSelka imgGorrim '

# Within a pixel of twips * dpi / 1440: at 96 DPI that is twips / 15 rounded
# either way; at 144 DPI "a pixel either way" of the scaled value.
near_pixel() {
  local twips=$1 pixels=$2 dpi=$3 difference
  difference=$((pixels * 1440 - twips * dpi))
  difference=${difference#-}
  if [ "$dpi" -eq 96 ]; then [ "$difference" -lt 1440 ]; else [ "$difference" -le 1440 ]; fi
}

# The window as it starts at DPI: its frame, every control, a screenshot, the
# portraits.
check_layout() {
  local dpi=$1 window
  new_install
  start_launcher || return
  window=$(drive window)
  check_frame "$dpi" "$window"
  check_controls "$dpi" "$window"
  check_screenshot "launcher-${dpi}dpi"
  check_portraits "$dpi"
}

# DPI WINDOW: the caption, the DPI, the client area's size, the title bar's
# buttons and border, and the place on the screen, from `driver window`.
check_frame() {
  local dpi=$1 window=$2 client width_px height_px offset dx dy
  expect_eq "the window's caption" "$launcher_caption" "$(sed -n 's/^caption //p' <<<"$window")"
  expect_eq "the DPI the launcher runs at" "$dpi" "$(sed -n 's/^dpi //p' <<<"$window")"
  client=$(sed -n 's/^client //p' <<<"$window")
  read -r width_px height_px <<<"$client"
  if near_pixel 4695 "${width_px:-0}" "$dpi" && near_pixel 5610 "${height_px:-0}" "$dpi"; then
    pass "the client area is 4695 x 5610 twips ($client pixels at $dpi DPI)"
  else
    fail "the client area is 4695 x 5610 twips" "got $client pixels at $dpi DPI"
  fi
  expect_eq "title bar: close and minimize, no maximize, fixed border" \
    "caption=1 sysmenu=1 minimizebox=1 maximizebox=0 sizable=0" "$(sed -n 's/^style //p' <<<"$window")"
  offset=$(sed -n 's/^centre-offset //p' <<<"$window")
  read -r dx dy <<<"$offset"
  if [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]; then pass "the window starts centred on the screen"; else
    fail "the window starts centred on the screen" "its centre is off by ($((dx / 2)), $((dy / 2))) pixels"; fi
}

# DPI WINDOW: each control of the layout table at its place, with its state at
# start.
check_controls() {
  local dpi=$1 window=$2 name frame left top width height line
  local -A frame_left_of frame_top_of
  while read -r name frame left top width height; do
    [ -n "$name" ] || continue
    if [ "$frame" = - ]; then
      frame_left_of[$name]=$left frame_top_of[$name]=$top
    else
      left=$((left + frame_left_of[$frame])) top=$((top + frame_top_of[$frame]))
    fi
    line=$(control_line "${id[$name]}" "$window")
    if [ -z "$line" ]; then
      fail "$name exists" "no control with id ${id[$name]}"
      continue
    fi
    check_control_place "$dpi" "$name" "$line" "$left" "$top" "$width" "$height"
    check_control_at_start "$name" "$window"
  done <<<"$layout_table"
}

# DPI NAME LINE LEFT TOP WIDTH HEIGHT: the control of the `driver window` line
# sits within a pixel of its place in twips on the window's client area.
check_control_place() {
  local dpi=$1 name=$2 line=$3 left=$4 top=$5 width=$6 height=$7 x y w h
  read -r _ x y w h _ <<<"$line"
  if near_pixel "$left" "$x" "$dpi" && near_pixel "$top" "$y" "$dpi" && near_pixel "$width" "$w" "$dpi" &&
    near_pixel "$height" "$h" "$dpi"; then
    pass "$name sits at $x,$y size ${w}x$h"
  else
    fail "$name sits at $left,$top size ${width}x$height twips" \
      "expected about $(awk -v l="$left" -v t="$top" -v w="$width" -v h="$height" -v d="$dpi" \
        'BEGIN { printf "%.1f,%.1f size %.1fx%.1f", l*d/1440, t*d/1440, w*d/1440, h*d/1440 }') pixels" \
      "but got $x,$y size ${w}x$h"
  fi
}

# NAME WINDOW: the control is shown or hidden, reads its text and is on or off
# as the window starts.
check_control_at_start() {
  local name=$1 window=$2 want_visible=1
  [[ $hidden_at_start == *" $name "* ]] && want_visible=0
  expect_eq "$name is $([ $want_visible = 1 ] && echo shown || echo hidden) at start" "$want_visible" \
    "$(control_visible "${id[$name]}" "$window")"
  expect_eq "$name reads \"${start_text[$name]}\"" "${start_text[$name]}" "$(control_text "${id[$name]}" "$window")"
  if [ -n "${start_check[$name]:-}" ]; then
    expect_eq "$name is $([ "${start_check[$name]}" = 1 ] && echo on || echo off) at start" "${start_check[$name]}" \
      "$(control_check "${id[$name]}" "$window")"
  fi
}

# NAME: a screenshot of the launcher window saved under that name.
check_screenshot() {
  screenshot "$1"
  if [ -s "$E2E_SHOTS/$1.png" ]; then
    pass "screenshot saved as $(basename "$E2E_SHOTS")/$1.png"
  else
    fail "screenshot saved" "import wrote nothing"
  fi
}

# Each character's portrait as the window shows it, against the drawn area the
# picture script reports for the portrait's 100 % drawing: at 96 DPI exactly
# that, at any other DPI that size times DPI/96 within a pixel (drawn for the
# DPI, not cut off, not shown at another scale).
check_portraits() {
  local dpi=$1 row name option image left top right bottom shown x y w h
  local pictures="$E2E_BUILD/app/pictures/pictures.txt"
  for row in arlen:optArlen:imgArlen selka:optSelka:imgSelka gorrim:optGorrim:imgGorrim; do
    IFS=: read -r name option image <<<"$row"
    drive click "${id[$option]}"
    # Painted a moment after it is shown.
    sleep 0.5
    read -r _ _ _ _ left top right bottom <<<"$(grep "^$name 100 " "$pictures")"
    shown=$(drive drawn "${id[$image]}")
    read -r x y w h <<<"$shown"
    if [ "$dpi" -eq 96 ]; then
      expect_eq "$image shows its portrait at its natural size" "$left $top $((right - left)) $((bottom - top))" "$shown"
    elif near_pixel "$(((right - left) * 15))" "${w:-0}" "$dpi" && near_pixel "$(((bottom - top) * 15))" "${h:-0}" "$dpi"; then
      pass "$image shows its portrait at $dpi/96 of its natural size (${w}x$h for $((right - left))x$((bottom - top)))"
    else
      fail "$image shows its portrait at $dpi/96 of its natural size" \
        "$((right - left))x$((bottom - top)) at 96 DPI, but ${w:-?}x${h:-?} shown at $dpi DPI"
    fi
  done
  screenshot "portraits-${dpi}dpi"
}

scenario_layout_96dpi() {
  check_layout 96
  # The list's tooltip, as the mouse resting on it shows it.
  activate_launcher
  local point
  point=$(drive point "${id[cboConfig]}")
  # shellcheck disable=SC2086
  xdotool mousemove --sync $point
  expect_eq "resting the mouse on the config list shows its tooltip" \
    'Stored in "data" folder in Velt install directory' "$(drive tooltip 10)"
}

scenario_layout_144dpi() { check_layout 144; }

# ---- start-up and the config list ----------------------------------------------

scenario_startup_clears_old_skins() {
  new_install
  make_generic_skins
  start_launcher || return
  expect_no_generic_skins "start-up removed the generic skins of an earlier launch"
  expect_character_skins_kept
}

config_entries() { drive items "${id[cboConfig]}" | sed -n 's/^item //p'; }

scenario_list_in_listing_order() {
  new_install
  local name
  # Names whose file-system order differs from a sorted list's order.
  for name in _mid.cfg Beta.cfg 10.cfg 9.cfg current.cfg; do printf 'set character "0"\r\n' >"$install/data/$name"; done
  mkdir "$install/data/folder.cfg"
  echo hidden >"$install/data/.hidden.cfg"
  echo notes >"$install/data/notes.txt"
  start_launcher || return
  local items listing
  items=$(drive items "${id[cboConfig]}")
  listing=$(drive listing "$root\\data\\*.cfg")
  expect_eq "the listing has the eight configs" "10.cfg 9.cfg Beta.cfg _mid.cfg ctf.cfg current.cfg dm.cfg duel.cfg" \
    "$(sort <<<"$listing" | tr '\n' ' ' | sed 's/ $//')"
  expect_eq "the list holds the configs in listing order" "$(tr '\n' '|' <<<"$listing")" \
    "$(sed -n 's/^item //p' <<<"$items" | tr '\n' '|')"
  expect_eq "nothing is selected" "-1" "$(sed -n 's/^selected //p' <<<"$items")"
  expect_eq "the list's text is empty" "" "$(sed -n 's/^text //p' <<<"$items")"
}

scenario_list_empty_or_missing_data() {
  new_install
  rm -f "$install/data/"*.cfg
  start_launcher || return
  expect_eq "with no config in the data folder the list is empty" "selected -1|text |" \
    "$(drive items "${id[cboConfig]}" | tr '\n' '|')"
  stop_launcher
  rm -rf "$install/data"
  start_launcher || return
  expect_eq "with no data folder the list is empty" "selected -1|text |" \
    "$(drive items "${id[cboConfig]}" | tr '\n' '|')"
  expect_launcher_stays "the launcher runs on without a data folder"
}

# ---- focus order ---------------------------------------------------------------

# Presses KEY once for each control in EXPECTED and names where the focus went.
walk_focus() {
  local key=$1 count=$2 from=$3 seen=() focus
  for _ in $(seq 1 "$count"); do
    keys "$key"
    focus=$(drive focus "$from" 3)
    seen+=("$(name_of_id "$focus")")
    from=$focus
  done
  echo "${seen[*]}"
}

# START: the control the cycle starts on; CYCLE: the names Tab visits from
# there, back to START.
check_tab_cycle() {
  local start=$1 cycle=$2 reversed
  expect_eq "the focus is on $start" "$start" "$(name_of_id "$(drive focus)")"
  local -a names
  read -r -a names <<<"$cycle"
  expect_eq "Tab visits every control once, in order, and wraps round" "$cycle" \
    "$(walk_focus Tab "${#names[@]}" "${id[$start]}")"
  reversed=$(for ((i = ${#names[@]} - 2; i >= 0; i--)); do printf '%s ' "${names[i]}"; done)
  expect_eq "Shift+Tab visits them backwards" "${reversed}$start" \
    "$(walk_focus shift+Tab "${#names[@]}" "${id[$start]}")"
}

scenario_tab_cycle_first_character() {
  new_install
  start_launcher || return
  activate_launcher
  check_tab_cycle optArlen "cboConfig chkDedicatedServer txtCommandLine chkTavrixDMMod cmdLaunch cmdExit optArlen"
}

scenario_tab_cycle_third_character() {
  new_install
  start_launcher || return
  activate_launcher
  mouse_click_control optGorrim
  # Chosen, the third option stands for the group at its own place: after Exit.
  check_tab_cycle optGorrim "cboConfig chkDedicatedServer txtCommandLine chkTavrixDMMod cmdLaunch cmdExit optGorrim"
}

scenario_tab_cycle_dedicated() {
  new_install
  start_launcher || return
  activate_launcher
  mouse_click_control chkDedicatedServer
  check_tab_cycle chkDedicatedServer \
    "txtPort txtCommandLine chkTavrixDMMod cmdLaunch cmdExit chkPublic optArlen cboConfig chkDedicatedServer"
}

# ---- launches ------------------------------------------------------------------

# The command text the game is to receive: the program path, a blank and the
# command line text; Windows needs a program path with a blank quoted.
client_command() {
  local program="$root\\zorthdm.exe"
  [[ $program == *[[:blank:]]* ]] && program="\"$program\""
  printf '%s %s' "$program" "$1"
}

# The window after a character was chosen: its skills text and only its portrait.
expect_character_shown() {
  local row=$1 window r want=() got=()
  window=$(drive window)
  expect_eq "${options[row]} shows its skills" "${skills[row]}" "$(control_text "${id[lblSkills]}" "$window")"
  for r in 0 1 2; do
    want+=("${portraits[r]}=$([ "$r" = "$row" ] && echo 1 || echo 0)")
    got+=("${portraits[r]}=$(control_visible "${id[${portraits[r]}]}" "$window")")
  done
  expect_eq "${options[row]} shows only its own portrait" "${want[*]}" "${got[*]}"
}

expect_client_record() {
  local command=$1
  if ! wait_for_record 20; then
    fail "the game program was started" "no record in launched.txt within 20 s"
    return 1
  fi
  local record="$install/$launch_record"
  expect_eq "exactly one program was started" "1" "$(record_count)"
  expect_eq "the game program was started" "zorthdm.exe" "$(record_field program "$record")"
  expect_eq "the game received the command text" "$(client_command "$command")" "$(record_field 'command line' "$record")"
  expect_eq "the game runs in the install folder" "$root" "$(record_field 'working folder' "$record")"
  expect_eq "the game was started shown normally (1)" "1" "$(record_field 'show state' "$record")"
}

# The characters cmd.exe splits on or acts on, and a config name as the
# launcher hands it to the script: quoted when it holds any of them.
cmd_chars=$' \t&|<>^()%!,;='
exec_name() { if [[ $1 == *["$cmd_chars"]* ]]; then printf '"%s"' "$1"; else printf '%s' "$1"; fi; }

# The script's own record (the first in launched.txt): what it received.
expect_script_record() {
  local arguments=$1
  if ! wait_for_record 20; then
    fail "the server script was started" "no record in launched.txt within 20 s"
    return 1
  fi
  local record="$install/$launch_record"
  expect_eq "the server script was started" "server_restart_manager.bat" "$(record_field program "$record")"
  expect_eq "the script received the arguments" "$arguments" "$(record_field arguments "$record")"
  expect_eq "the script runs in the install folder" "$root" "$(record_field 'working folder' "$record")"
}

# The game's record, written after the script's by the game it started.
game_record() { sed -n '/^program=zorthdm.exe/,$p' "$install/$launch_record"; }

# ARGUMENTS [CONFIG]: the script's record, then the game's: the script hands
# its %* on to the game, as a restart script does, and nothing else runs.
# With CONFIG, the game's parsed arguments hold the config name whole.
expect_server_record() {
  local arguments=$1 config=${2:-}
  expect_script_record "$arguments" || return
  for _ in $(seq 1 100); do game_record | grep -q '^argument count=' && break; sleep 0.1; done
  # An & that reached cmd.exe unescaped would start more a moment later.
  sleep 0.5
  expect_eq "the script, then the game it started, and nothing else" "server_restart_manager.bat zorthdm.exe" \
    "$(sed -n 's/^program=//p' "$install/$launch_record" | tr -d '\r' | paste -sd' ')"
  expect_eq "the game runs in the install folder" "$root" "$(record_field 'working folder' <(game_record))"
  if [ -n "$config" ]; then
    expect_eq "the game received +exec and the config name whole" "+exec|$config" \
      "$(record_field 'argument 4' <(game_record))|$(record_field 'argument 5' <(game_record))"
  fi
}

expect_launch_ended() {
  expect_launcher_ended "the launcher ends after starting the game"
  if drive gone 5 >/dev/null; then pass "its window is gone"; else fail "its window is gone" "it is still there"; fi
}

# The config after a client launch: its character line rewritten, published
# as current.cfg, no temporary file left.
expect_config_rewritten() {
  local config=$1 expected=$2
  expect_same_file "$config has the character line of the chosen character" "$expected" "$install/data/$config"
  expect_same_file "current.cfg equals $config" "$install/data/$config" "$install/data/current.cfg"
  expect_no_temporaries "no temporary file is left"
}

# What the game found in the data folder the moment it started (its stand-in
# keeps copies in launched_data): the launch's order, not only its end state.
expect_data_at_game_start() {
  local row=$1 expected=$2 paks=$3 snapshot="$install/launched_data" skin stem problems=()
  expect_same_file "the game started with current.cfg already published" "$expected" "$snapshot/current.cfg"
  for skin in "${generic_skins[@]}"; do
    stem=${skin%.*}
    cmp -s "$install/data/skins/${stem}_${skin_owner[row]}.${skin##*.}" "$snapshot/$skin" ||
      problems+=("data\\skins\\$skin was not ${skin_owner[row]}'s")
  done
  if [ ${#problems[@]} -eq 0 ]; then
    pass "the game started with ${skin_owner[row]}'s skins in place"
  else
    fail "the game started with ${skin_owner[row]}'s skins in place" "${problems[@]}"
  fi
  expect_eq "the game started with the pak already renamed" "$paks" \
    "$(record_field 'pak files' "$install/$launch_record")"
}

# Sets the config's character lines to BEFORE and writes what they must be
# after a client launch for ROW to expected.cfg in the scenario folder.
prepare_config() {
  local config=$1 before=$2 row=$3
  sed -i "s/set character \"0\"/set character \"$before\"/" "$install/data/$config"
  sed "s/set character \"$before\"/set character \"$row\"/" "$install/data/$config" >"$scenario_dir/expected.cfg"
}

# ROW CONFIG DEMO-MOD(0/1) PAK-BEFORE(active/parked) COMMAND-LINE|default
client_launch() {
  local row=$1 config=$2 mod=$3 pak=$4 command=$5
  new_install
  prepare_config "$config" $(((row + 2) % 3)) "$row"
  [ "$pak" = parked ] && mv "$install/data/pak5.pak" "$install/data/unused_pak5.pak"
  printf 'set character "9"\r\n// left by an earlier launch\r\n' >"$install/data/current.cfg"
  start_launcher || return
  drive click "${id[${options[row]}]}"
  expect_character_shown "$row"
  drive pick "${id[cboConfig]}" "$config" || fail "$config can be picked in the list"
  [ "$mod" = 1 ] && drive click "${id[chkTavrixDMMod]}"
  if [ "$command" = default ]; then command='+set console 1'; else drive type "${id[txtCommandLine]}" "$command"; fi
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_client_record "$command"
  expect_data_at_game_start "$row" "$scenario_dir/expected.cfg" \
    "$([ "$mod" = 1 ] && echo pak5.pak || echo unused_pak5.pak)"
  expect_skins_of "$row"
  expect_config_rewritten "$config" "$scenario_dir/expected.cfg"
  expect_pak "the mod pak is $([ "$mod" = 1 ] && echo active || echo parked)" \
    "$([ "$mod" = 1 ] && echo active || echo parked)"
}

scenario_client_arlen() { client_launch 0 duel.cfg 0 active default; }
scenario_client_gorrim_demo_mod() { client_launch 2 dm.cfg 1 parked default; }
scenario_client_empty_command_line() { client_launch 1 ctf.cfg 1 active ''; }

# The same launch by mouse and keyboard only: the option clicked, the config
# picked with the arrow keys, the command line typed, Launch clicked.
scenario_client_selka_real_input() {
  local row=1 config=ctf.cfg command='+set fov 110 +connect 10.0.0.7:27992'
  new_install
  prepare_config "$config" 0 "$row"
  start_launcher || return
  activate_launcher
  mouse_click_control optSelka
  expect_eq "clicking Selka focuses her option" optSelka "$(name_of_id "$(drive focus)")"
  expect_character_shown "$row"
  keys Tab
  expect_eq "Tab goes on to the config list" cboConfig "$(name_of_id "$(drive focus "${id[optSelka]}" 3)")"
  local index
  index=$(config_entries | grep -n -x -F "$config" | cut -d: -f1)
  for _ in $(seq 1 "${index:-1}"); do keys Down; done
  expect_eq "the arrow keys pick $config" "$config" "$(control_text "${id[cboConfig]}" "$(drive window)")"
  keys Tab Tab
  expect_eq "Tab reaches the command line box" txtCommandLine "$(name_of_id "$(drive focus "${id[chkDedicatedServer]}" 3)")"
  # Tabbing into a text box selects its text, so typing replaces it.
  xdotool type --delay 40 "$command"
  expect_eq "the typed command line is in the box" "$command" \
    "$(control_text "${id[txtCommandLine]}" "$(drive window)")"
  mouse_click_control cmdLaunch
  expect_launch_ended
  expect_client_record "$command"
  expect_skins_of "$row"
  expect_config_rewritten "$config" "$scenario_dir/expected.cfg"
  expect_pak "the mod pak is parked" parked
}

# ROW CONFIG PUBLIC(0/1) PORT|default COMMAND-LINE|default
server_launch() {
  local row=$1 config=$2 public=$3 port=$4 command=$5
  new_install
  cp "$install/data/$config" "$scenario_dir/original.cfg"
  printf 'set character "2"\r\n// published by an earlier client launch\r\n' >"$install/data/current.cfg"
  cp "$install/data/current.cfg" "$scenario_dir/original-current.cfg"
  start_launcher || return
  drive click "${id[${options[row]}]}"
  drive click "${id[chkDedicatedServer]}"
  local window
  window=$(drive window)
  expect_eq "Dedicated shows port, its label and Public, and renames the frame" \
    "1 1 1 Dedicated Server Config" \
    "$(control_visible "${id[lblPort]}" "$window") $(control_visible "${id[txtPort]}" "$window") $(control_visible "${id[chkPublic]}" "$window") $(control_text "${id[fraConfig]}" "$window")"
  if [ "$public" = 1 ]; then
    drive click "${id[chkPublic]}"
    # Hiding the Public box keeps its state.
    drive click "${id[chkDedicatedServer]}"
    drive click "${id[chkDedicatedServer]}"
  fi
  drive pick "${id[cboConfig]}" "$config" || fail "$config can be picked in the list"
  if [ "$port" = default ]; then port=27992; else drive type "${id[txtPort]}" "$port"; fi
  if [ "$command" = default ]; then command='+set console 1'; else drive type "${id[txtCommandLine]}" "$command"; fi
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_server_record "+set public $public +exec $config +set port $port $command" "$config"
  expect_same_file "$config is untouched" "$scenario_dir/original.cfg" "$install/data/$config"
  expect_same_file "current.cfg is untouched" "$scenario_dir/original-current.cfg" "$install/data/current.cfg"
  expect_skins_of "$row"
  expect_pak "the mod pak is parked" parked
}

scenario_server_public_off() { server_launch 1 dm.cfg 0 default default; }
scenario_server_public_on_and_port() { server_launch 2 ctf.cfg 1 27500 '+set maxclients 8'; }
scenario_server_empty_port() { server_launch 0 duel.cfg 0 '' default; }
scenario_server_empty_command_line() { server_launch 0 dm.cfg 1 default ''; }

# ---- the two failure messages ---------------------------------------------------

scenario_launch_without_config() {
  new_install
  cp "$install/data/dm.cfg" "$scenario_dir/original.cfg"
  start_launcher || return
  drive click "${id[optGorrim]}"
  drive click "${id[cmdLaunch]}"
  expect_message "Launch with no config" "Error" "Select a config file" warning || return
  expect_skins_of 2
  expect_pak "the mod pak keeps its name" active
  press_ok
  expect_eq "the focus is on the config list afterwards" cboConfig "$(name_of_id "$(drive focus)")"
  expect_launcher_stays "the window stays open"
  expect_absent "nothing was started" "$install/$launch_record"
  expect_same_file "dm.cfg is untouched" "$scenario_dir/original.cfg" "$install/data/dm.cfg"
  expect_absent "current.cfg was not written" "$install/data/current.cfg"
}

scenario_game_program_missing() {
  new_install
  rm "$install/zorthdm.exe"
  prepare_config dm.cfg 0 1
  start_launcher || return
  drive click "${id[optSelka]}"
  drive pick "${id[cboConfig]}" dm.cfg
  drive type "${id[txtCommandLine]}" '+set console 0'
  drive click "${id[cmdLaunch]}"
  expect_message "Launch with the game program missing" "Error" "Could not find zorthdm.exe in $root" error || return
  # By the time the message shows, the client launch has rewritten the config.
  expect_config_rewritten dm.cfg "$scenario_dir/expected.cfg"
  expect_pak "the mod pak was parked" parked
  press_ok
  expect_launcher_stays "the window stays open"
  expect_eq "it keeps the typed command line" '+set console 0' \
    "$(control_text "${id[txtCommandLine]}" "$(drive window)")"
  cp "$E2E_BUILD/e2e/zorthdm.exe" "$install/"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_client_record '+set console 0'
}

scenario_server_script_missing() {
  new_install
  rm "$install/server_restart_manager.bat"
  cp "$install/data/ctf.cfg" "$scenario_dir/original.cfg"
  start_launcher || return
  drive click "${id[chkDedicatedServer]}"
  drive pick "${id[cboConfig]}" ctf.cfg
  drive click "${id[cmdLaunch]}"
  expect_message "Launch with the server script missing" "Error" "Could not find zorthdm.exe in $root" error || return
  press_ok
  expect_launcher_stays "the window stays open"
  expect_same_file "ctf.cfg is untouched" "$scenario_dir/original.cfg" "$install/data/ctf.cfg"
  cp "$E2E_ROOT/e2e/standins/server_restart_manager.bat" "$install/"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_server_record "+set public 0 +exec ctf.cfg +set port 27992 +set console 1"
}

# ---- leaving the launcher -------------------------------------------------------

scenario_exit_button_clears_skins() {
  new_install
  start_launcher || return
  make_generic_skins
  activate_launcher
  mouse_click_control cmdExit
  expect_launcher_ended "a click on Exit ends the launcher"
  expect_no_generic_skins "Exit removed the generic skins"
  expect_character_skins_kept
  expect_absent "nothing was started" "$install/$launch_record"
}

scenario_close_box_clears_skins() {
  new_install
  start_launcher || return
  make_generic_skins
  activate_launcher
  local point
  if point=$(drive closebox); then
    # shellcheck disable=SC2086
    xdotool mousemove --sync $point click 1
  else
    fail "the title bar has a close box" "$(tail -n 1 "$scenario_dir/driver.log")"
    return
  fi
  expect_launcher_ended "a click on the close box ends the launcher"
  expect_no_generic_skins "closing removed the generic skins"
  expect_character_skins_kept
}

# ---- menus ---------------------------------------------------------------------

scenario_about_box() {
  new_install
  start_launcher || return
  activate_launcher
  keys alt+a
  expect_message "About (Alt+A)" "About" "Vult Launcher Build 2<CR><CR><CR>For use only with Velt v1.2.2" information ||
    return
  press_ok
  expect_launcher_stays "the window stays open"
}

# The automation path with a stand-in registered as the browser object, so
# each call the launcher makes can be seen.
scenario_help_browser_object() {
  new_install
  rm -f "$E2E_STANDINS/browser_object.txt"
  at_end+=(use_wine_browser_object)
  use_browser_object_standin || fail "the browser object stand-in can be registered"
  start_launcher || return
  activate_launcher
  keys alt+h
  local record="$E2E_STANDINS/browser_object.txt"
  for _ in $(seq 1 150); do grep -q '^released' "$record" 2>/dev/null && break; sleep 0.2; done
  expect_eq "Help (Alt+H) shows the page through the browser object, maximized" \
    "created|Visible=true|HWND read|Navigate=$root\\readme.html|shown=1|maximized=1|released|" \
    "$(sed 's/\r$//' "$record" 2>/dev/null | tr '\n' '|')"
  expect_no_message "no message shows"
  expect_launcher_stays "the window stays open"
}

# The automation path with Wine's own browser: it has no engine for the page
# here and cannot say what it shows, so this checks the window it opens.
scenario_help_wine_browser() {
  new_install
  start_launcher || return
  drive menu h
  local browser
  if browser=$(drive browser 60); then
    pass "Help opens a browser window"
    expect_eq "the browser window is maximized" "1" "$(sed -n 's/^maximized //p' <<<"$browser")"
    expect_eq "one browser window opened" "1" "$(sed -n 's/^windows //p' <<<"$browser")"
  else
    fail "Help opens a browser window" "no Wine Internet Explorer window within 60 s"
  fi
  expect_no_message "no message shows"
  expect_launcher_stays "the window stays open"
  drive browser-close 20 >/dev/null || fail "the browser window closes" "it stayed"
}

# With no browser object to be had, the page goes to the program that opens
# .html files: here a stand-in that records what it was asked.
scenario_help_fallback_page_viewer() {
  new_install
  rm -f "$E2E_STANDINS/page_viewer.txt"
  start_launcher WINEDLLOVERRIDES="$WINEDLLOVERRIDES;iexplore.exe=d" || return
  drive menu h
  local record="$E2E_STANDINS/page_viewer.txt"
  for _ in $(seq 1 150); do grep -q '^show state=' "$record" 2>/dev/null && break; sleep 0.2; done
  expect_eq "Help opens the page with the .html program, maximized (3)" \
    "program=page_viewer.exe|page=$root\\readme.html|show state=3|" \
    "$(sed 's/\r$//' "$record" 2>/dev/null | tr '\n' '|')"
  expect_no_message "no message shows"
  expect_launcher_stays "the window stays open"
}

# ---- hard folders and names ---------------------------------------------------------

# In the install folder made before: one client launch with COMMAND, then one
# server launch with SERVER-COMMAND and CONFIG. Exactly one record each time:
# an & that reached cmd.exe unescaped would run more.
launch_client_then_server() {
  local client=$1 server=$2 config=${3:-dm.cfg}
  start_launcher || return
  drive pick "${id[cboConfig]}" "$config" || fail "\"$config\" can be picked in the list"
  drive type "${id[txtCommandLine]}" "$client"
  expect_eq "the command line box holds the typed text" "$client" \
    "$(control_text "${id[txtCommandLine]}" "$(drive window)")"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_client_record "$client"

  rm -f "$install/$launch_record"
  start_launcher || return
  drive click "${id[chkDedicatedServer]}"
  drive pick "${id[cboConfig]}" "$config"
  drive type "${id[txtCommandLine]}" "$server"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_server_record "+set public 0 +exec $(exec_name "$config") +set port 27992 $server" "$config"
}

scenario_folder_with_blanks() {
  new_install "Program Files/Velt v1.2.2  Game"
  launch_client_then_server '+set console 1' '+set console 1'
}

# The script cannot show a % it received (Wine's cmd.exe expands it again
# inside the script), so only the game's command line carries one.
scenario_folder_with_specials() {
  new_install 'R&D 100%cd% ^! & zorthdm & Co (x86)'
  launch_client_then_server '+set name "R&D" 100%PATH% ^! <a|b>' '+set hostname "Velt Arena" +set motd R&D|<1>(x)^!'
}

scenario_folder_with_non_ascii() {
  new_install 'Vélt Ünïcødé Ωμέγα 日本語'
  launch_client_then_server '+set name Ærøskøbing 日本' '+set hostname Ærøskøbing'
}

scenario_config_name_with_blanks_and_ampersand() {
  new_install
  local config='vs & zorthdm & co.cfg'
  cp "$install/data/dm.cfg" "$install/data/$config"
  prepare_config "$config" 2 0
  launch_client_then_server '+set console 1' '+set console 1' "$config"
  # The server launch after it leaves the config as the client launch made it.
  expect_config_rewritten "$config" "$scenario_dir/expected.cfg"
}

# ---- the file systems players have ----------------------------------------------

# Skins copied from a disc are read-only. The generic copies must still give
# way to the next character's and go on Exit, launch after launch; the
# character files keep their mark.
# By the mode bits: the tests run as root, whom [ -w ] always lets write.
writable() { [[ $(stat -c %A "$1") == ??w* ]]; }
expect_generic_skins_writable() {
  local skin marked=()
  for skin in "${generic_skins[@]}"; do writable "$install/data/skins/$skin" || marked+=("$skin"); done
  if [ ${#marked[@]} -eq 0 ]; then pass "$1"; else fail "$1" "read-only: ${marked[*]}"; fi
}

scenario_read_only_skins() {
  new_install
  chmod a-w "$install/data/skins/"*
  start_launcher || return
  local row
  # A launch without a config copies the skins and keeps the window.
  for row in 0 1; do
    drive click "${id[${options[row]}]}"
    drive click "${id[cmdLaunch]}"
    expect_message "Launch of ${skin_owner[row]} with no config" "Error" "Select a config file" warning || return
    press_ok
    expect_skins_of "$row"
    expect_generic_skins_writable "${skin_owner[row]}'s generic skins are not read-only"
  done
  activate_launcher
  mouse_click_control cmdExit
  expect_launcher_ended "a click on Exit ends the launcher"
  expect_no_generic_skins "Exit removed the read-only character's generic skins"
  expect_character_skins_kept

  # A second start, now a real launch.
  prepare_config dm.cfg 0 2
  start_launcher || return
  drive click "${id[optGorrim]}"
  drive pick "${id[cboConfig]}" dm.cfg || fail "dm.cfg can be picked in the list"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_client_record '+set console 1'
  expect_skins_of 2
  local owner skin marked=()
  for owner in "${skin_owner[@]}"; do
    for skin in "$install/data/skins/"*_"$owner".*; do ! writable "$skin" || marked+=("${skin##*/}"); done
  done
  expect_eq "the character skins are still read-only" "" "${marked[*]}"
}

# "nul.cfg" names the NUL device to Win32's path rules, which read it as
# empty. The launcher reaches files by their \\?\ paths, where no such rule
# applies: the listed nul.cfg is the file on the disk, rewritten and published
# like any config.
scenario_config_named_like_a_device() {
  new_install
  printf 'set character "0"\r\nbind n quit\r\n' >"$install/data/nul.cfg"
  prepare_config nul.cfg 0 1
  printf 'set character "9"\r\n// left by an earlier launch\r\n' >"$install/data/current.cfg"
  start_launcher || return
  drive click "${id[optSelka]}"
  drive pick "${id[cboConfig]}" nul.cfg || fail "nul.cfg can be picked in the list"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_client_record '+set console 1'
  expect_data_at_game_start 1 "$scenario_dir/expected.cfg" unused_pak5.pak
  expect_config_rewritten nul.cfg "$scenario_dir/expected.cfg"
  expect_skins_of 1
}

# Unix links at the names the launcher writes and removes (a generic skin,
# current.cfg) and at names another program may have made (the old fixed
# temporary names), each pointing at a file outside the install. Under Wine a
# delete or a mark change of such a link reaches the file it points to, and
# nothing tells it from a plain file; the launch must replace the links
# themselves, leave the others alone, and still apply the chosen character.
scenario_links_at_the_launchers_names() {
  new_install
  prepare_config dm.cfg 0 1
  local outside="$scenario_dir/outside" name
  mkdir -p "$outside"
  for name in dm.cfg.new current.cfg.tmp current.cfg skin; do
    printf 'the player'"'"'s own %s\r\n' "$name" >"$outside/$name"
  done
  chmod 444 "$outside/skin" # a mark the launcher clears on its own skins only
  cp -a "$outside" "$scenario_dir/outside.before"
  ln -s "$outside/dm.cfg.new" "$install/data/dm.cfg.new"
  ln -s "$outside/current.cfg.tmp" "$install/data/current.cfg.tmp"
  ln -s "$outside/current.cfg" "$install/data/current.cfg"
  ln -s "$outside/skin" "$install/data/skins/w_sclaw.wal"
  # Start-up clears the generic skins: the link goes, not its file.
  start_launcher || return
  drive click "${id[optSelka]}"
  drive pick "${id[cboConfig]}" dm.cfg || fail "dm.cfg can be picked in the list"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_client_record '+set console 1'
  expect_same_file "dm.cfg has the chosen character's line" "$scenario_dir/expected.cfg" "$install/data/dm.cfg"
  expect_same_file "current.cfg is the rewritten config" "$scenario_dir/expected.cfg" "$install/data/current.cfg"
  expect_eq "current.cfg is a file of its own" "" "$(find "$install/data/current.cfg" -type l)"
  expect_skins_of 1
  expect_eq "the files the links pointed to keep their texts" "" \
    "$(diff -r "$scenario_dir/outside.before" "$outside" 2>&1)"
  expect_eq "and their marks" 444 "$(stat -c %a "$outside/skin")"
  expect_eq "the links other programs made stay" "dm.cfg.new current.cfg.tmp" \
    "$(for name in dm.cfg.new current.cfg.tmp; do [ -L "$install/data/$name" ] && printf '%s ' "$name"; done | sed 's/ $//')"
}

# Unix links to files of the player's outside the install, at names the
# launcher renames or sweeps: the pak (a rename of a Unix link under Wine
# moves the file it points to into the install) and a name shaped like one of
# the launcher's own leftovers (a delete of it removes the file it points
# to). The launch and the start-up sweep leave those files where they are.
scenario_links_to_the_players_files_elsewhere() {
  new_install
  prepare_config dm.cfg 0 1
  local outside="$scenario_dir/outside"
  mkdir -p "$outside"
  printf 'the player'"'"'s own pak\r\n' >"$outside/pak5.pak"
  printf 'the player'"'"'s own file\r\n' >"$outside/leftover"
  cp -a "$outside" "$scenario_dir/outside.before"
  rm -f "$install/data/pak5.pak"
  ln -s "$outside/pak5.pak" "$install/data/pak5.pak"
  ln -s "$outside/leftover" "$install/data/skins/x.tmp~deadbeef"
  start_launcher || return
  drive click "${id[optSelka]}"
  drive pick "${id[cboConfig]}" dm.cfg || fail "dm.cfg can be picked in the list"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_client_record '+set console 1'
  expect_same_file "current.cfg is the rewritten config" "$scenario_dir/expected.cfg" "$install/data/current.cfg"
  expect_eq "the files the links pointed to stay where they were, as they were" "" \
    "$(diff -r "$scenario_dir/outside.before" "$outside" 2>&1)"
  expect_eq "the pak's link stays under its name" "pak5.pak" \
    "$(find "$install/data" -maxdepth 1 -name '*pak5.pak' -printf '%f\n')"
}

# An install folder whose files' paths pass 260 characters: the launch works
# through and through, or (where a start cannot work at that length) fails
# before any file changes. Never half: a rewritten config with an old
# current.cfg. The folder itself stays under 260, as Wine cannot start a
# program in a deeper working folder (it falls back to its Windows folder).
scenario_install_folder_over_260() {
  mkdir -p "$scenario_dir"
  local base
  base=$(timeout 60 wine winepath -w "$scenario_dir" 2>/dev/null | tr -d '\r')
  new_install "Velt $(head -c $((242 - ${#base} - 6)) /dev/zero | tr '\0' d)"
  local longest="$root\\data\\current.cfg.tmp~00000000"
  expect_eq "the config's temporary names pass 260 characters (root ${#root})" 1 \
    "$((${#longest} > 260 && ${#root} < 250))"
  prepare_config dm.cfg 0 1
  cp "$install/data/dm.cfg" "$scenario_dir/original.cfg"
  start_launcher || return
  drive click "${id[optSelka]}"
  drive pick "${id[cboConfig]}" dm.cfg || fail "dm.cfg can be picked in the list"
  drive click "${id[cmdLaunch]}"
  if launcher_ended_within 20; then
    pass "the launcher ends after starting the game"
    expect_client_record '+set console 1'
    expect_data_at_game_start 1 "$scenario_dir/expected.cfg" unused_pak5.pak
    expect_config_rewritten dm.cfg "$scenario_dir/expected.cfg"
    expect_skins_of 1
  else
    expect_message "Launch that cannot start at this length" "Error" "Could not find zorthdm.exe in $root" error ||
      return
    expect_same_file "dm.cfg is untouched" "$scenario_dir/original.cfg" "$install/data/dm.cfg"
    expect_absent "current.cfg was not written" "$install/data/current.cfg"
    expect_pak "the mod pak keeps its name" active
    expect_no_generic_skins "no skins were copied"
  fi
}

# SERVER config NAME, which cmd would split or act on: it reaches the script
# quoted, and the stand-in, passing its %* on as a restart script does, hands
# it to the game whole; nothing in it runs.
server_config_name() {
  local config=$1
  new_install
  cp "$install/data/dm.cfg" "$install/data/$config"
  start_launcher || return
  drive click "${id[chkDedicatedServer]}"
  drive pick "${id[cboConfig]}" "$config" || fail "\"$config\" can be picked in the list"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_server_record "+set public 0 +exec $(exec_name "$config") +set port 27992 +set console 1" "$config"
  expect_eq "the game received eleven arguments" 11 "$(record_field 'argument count' <(game_record))"
  expect_absent "nothing the name holds ran" "$install/INJECTED"
}

scenario_config_name_running_commands() { server_config_name 'a & mkdir INJECTED & .cfg'; }
scenario_config_name_with_a_blank() { server_config_name 'my server.cfg'; }

# cmd.exe takes a command of 8,191 characters at most. A typed text one
# character too long is refused before anything changes, with the
# start-failure message and the window kept; a text near the limit starts the
# server whole. (Near, not at: inside the script the stand-in's own lines
# carry the text again, with their own words around it.)
scenario_server_text_at_cmd_limit() {
  new_install
  local script="$root\\server_restart_manager.bat" head='cmd.exe /d /e:on /v:off /s /c "'
  local fixed=' +set public 0 +exec dm.cfg +set port 27992 ' room text
  [[ $script == *["$cmd_chars"]* ]] && script="\"$script\""
  room=$((8191 - ${#head} - ${#script} - ${#fixed} - 1))
  text="+set motd $(printf 'x%.0s' $(seq 1 $((room - 10))))"
  local near="${text:0:$((room - 200))}"
  cp "$install/data/dm.cfg" "$scenario_dir/original.cfg"
  start_launcher || return
  drive click "${id[optGorrim]}"
  drive click "${id[chkDedicatedServer]}"
  drive pick "${id[cboConfig]}" dm.cfg || fail "dm.cfg can be picked in the list"

  drive type "${id[txtCommandLine]}" "${text}x"
  drive click "${id[cmdLaunch]}"
  expect_message "Launch with a text beyond cmd's limit" "Error" "Could not find zorthdm.exe in $root" error || return
  press_ok
  expect_launcher_stays "the window stays open"
  expect_absent "nothing was started" "$install/$launch_record"
  expect_no_generic_skins "no skin was copied"
  expect_pak "the mod pak keeps its name" active
  expect_same_file "dm.cfg is untouched" "$scenario_dir/original.cfg" "$install/data/dm.cfg"
  expect_absent "current.cfg was not written" "$install/data/current.cfg"

  drive type "${id[txtCommandLine]}" "$near"
  drive click "${id[cmdLaunch]}"
  expect_launch_ended
  expect_script_record "+set public 0 +exec dm.cfg +set port 27992 $near"
  expect_skins_of 2
}
