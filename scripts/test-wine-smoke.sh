#!/usr/bin/env bash
# Smoke check of the real launcher under Wine, on a private Xvfb display: it
# starts in a fresh install folder and shows its window, clears generic skins
# left from an earlier launch, starts with the focus on the first character,
# moves it with Tab, Shift+Tab and the arrows, and on closing clears the
# generic skins again and ends. Uses the end-to-end suite's helpers and driver
# (e2e/lib.sh).
# Prints one line per check and "N passed, M failed"; exits non-zero when a
# check failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target zorthdm_launcher zorthdm_standin e2e_driver >/dev/null

export ZORTH_WINEPREFIX=${ZORTH_WINEPREFIX:-$root/build/wineprefix-smoke}
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
# shellcheck source=scripts/wine-gui.sh
source scripts/wine-gui.sh

work=$(mktemp -d "$root/build/smoke.XXXXXX")
export E2E_ROOT=$root E2E_BUILD=$root/build/windows E2E_WORK=$work E2E_SHOTS=$root/build/smoke/screenshots
export E2E_SCENARIO=smoke
rm -rf "$E2E_SHOTS"
mkdir -p "$work/$E2E_SCENARIO"
# shellcheck source=e2e/lib.sh
source e2e/lib.sh

finish() {
  stop_launcher
  zorth_gui_stop
  rm -rf -- "$work"
}
trap finish EXIT

summary() { echo "$checks_passed passed, $checks_failed failed${1:+ ($1)}"; }

zorth_gui_start_display
zorth_gui_prefix 96
new_install "Velt Smoke & Co"
make_generic_skins

started=$(date +%s%N)
# shellcheck disable=SC2119 # its arguments are settings for the launcher; none here
if ! start_launcher; then
  summary "the rest needs the window"
  exit 1
fi
printf 'window shown %.2f s after start\n' "$((($(date +%s%N) - started) / 1000000))e-3"

# focus_after KEY FROM: where the focus went once a key moved it away from FROM.
focus_after() {
  keys "$1"
  name_of_id "$(drive focus "${id[$2]}" 3)"
}
skills_shown() { control_text "${id[lblSkills]}" "$(drive window)"; }

expect_no_generic_skins "start-up cleared the generic skins"
expect_eq "the focus starts on optArlen" optArlen "$(name_of_id "$(drive focus)")"
activate_launcher
expect_eq "Tab moves the focus to cboConfig" cboConfig "$(focus_after Tab optArlen)"
expect_eq "Shift+Tab moves it back to optArlen" optArlen "$(focus_after shift+Tab cboConfig)"
expect_eq "Down moves the focus to optSelka" optSelka "$(focus_after Down optArlen)"
expect_eq "and shows Selka's skills" "${skills[1]}" "$(skills_shown)"
expect_eq "Up moves it back to optArlen" optArlen "$(focus_after Up optSelka)"
expect_eq "and turns optArlen on again" "${skills[0]}" "$(skills_shown)"

make_generic_skins
expect_launcher_stays "the launcher still runs"
drive close >/dev/null
expect_launcher_ended "closing ends the launcher within 20 s" 20
expect_no_generic_skins "closing cleared the generic skins"

summary
[ "$checks_failed" -eq 0 ]
