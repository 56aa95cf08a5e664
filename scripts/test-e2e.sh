#!/usr/bin/env bash
# End-to-end tests of the real launcher under Wine: each scenario of
# e2e/scenarios.sh starts zorthdm_launcher.exe in a fresh install folder on a
# private Xvfb display (with a window manager), drives it as a player does and
# checks the window, the messages, the files and what the stand-in game
# program and server script received. Runs at 96 DPI, then the layout again at
# 144 DPI. Prints one line per check and "N passed, M failed"; exits non-zero
# when a check failed. Screenshots go to build/e2e/screenshots.
#
#   scripts/test-e2e.sh [SCENARIO...]     only the scenarios named (without "scenario_")
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$(pwd)
suite_started=$(date +%s)

# Non-ASCII folder names and typed texts pass between bash and Wine as UTF-8.
export LC_ALL=C.UTF-8
# The stand-ins record and end without showing anything.
export ZORTH_STANDIN_QUIET=1
export ZORTH_WINEPREFIX=${ZORTH_WINEPREFIX:-$repo/build/wineprefix-e2e}
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
# shellcheck source=scripts/wine-gui.sh
source scripts/wine-gui.sh

export E2E_ROOT=$repo
export E2E_BUILD=$repo/build/windows
export E2E_OUT=$repo/build/e2e
export E2E_WORK=$E2E_OUT/work
export E2E_SHOTS=$E2E_OUT/screenshots
# The browser stand-ins live in the prefix, where its registry points.
export E2E_STANDINS=$WINEPREFIX/drive_c/zorth-e2e
export E2E_STANDINS_WIN='C:\zorth-e2e'
scenario_seconds=${ZORTH_E2E_SCENARIO_SECONDS:-150}

rm -rf "$E2E_WORK" "$E2E_SHOTS"
mkdir -p "$E2E_WORK" "$E2E_SHOTS"

# shellcheck source=e2e/lib.sh
source e2e/lib.sh
# shellcheck source=e2e/scenarios.sh
source e2e/scenarios.sh

# Every scenario_* function is on exactly one list, and every listed name has
# its function: a scenario left off the lists would never run.
listed=$(printf '%s\n' "${scenarios_96dpi[@]}" "${scenarios_144dpi[@]}" | sort)
defined=$(declare -F | sed -n 's/^declare -f scenario_//p' | sort)
if [ "$listed" != "$defined" ]; then
  echo "FAILED the scenario lists of e2e/scenarios.sh do not match its scenario_* functions:"
  diff <(echo "$listed") <(echo "$defined") | sed -n 's/^< /  listed without a function (or twice): /p; s/^> /  on no list: scenario_/p'
  exit 1
fi

if [ $# -gt 0 ]; then
  for name in "$@"; do
    grep -qx -- "$name" <<<"$listed" || { echo "no scenario \"$name\" (see e2e/scenarios.sh)" >&2; exit 2; }
  done
  wanted=" $* "
  keep() { local name kept=(); for name in "$@"; do [[ $wanted == *" $name "* ]] && kept+=("$name"); done; echo "${kept[*]}"; }
  read -r -a scenarios_96dpi <<<"$(keep "${scenarios_96dpi[@]}")"
  read -r -a scenarios_144dpi <<<"$(keep "${scenarios_144dpi[@]}")"
fi

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target zorthdm_launcher zorthdm_standin e2e_driver page_viewer_standin \
  browser_object_standin >/dev/null

passed=0 failed=0
finish() {
  # Whatever a scenario left running in the suite's own prefix ends with it.
  timeout 20 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
  zorth_gui_stop
}
trap finish EXIT

# Runs one scenario in a shell of its own, bounded in time; counts its lines.
run_scenario() {
  local name=$1 dir="$E2E_WORK/$1" started status=0 output
  mkdir -p "$dir"
  started=$(date +%s%N)
  set +e
  # Expanded by the scenario's own shell:
  # shellcheck disable=SC2016
  E2E_SCENARIO=$name timeout --kill-after=10 "$scenario_seconds" bash -c '
    source "$E2E_ROOT/e2e/lib.sh"
    source "$E2E_ROOT/e2e/scenarios.sh"
    trap end_scenario EXIT
    "scenario_$1"
  ' _ "$name" 2>"$dir/stderr" | tee "$dir/result"
  status=${PIPESTATUS[0]}
  set -e
  # Anything it started that outlived it ends here, by process id.
  if [ -f "$dir/pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$dir/pids"
  fi
  output=$(cat "$dir/result")
  passed=$((passed + $(grep -c '^ok ' <<<"$output" || true)))
  failed=$((failed + $(grep -c '^FAILED ' <<<"$output" || true)))
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAILED $name: did not finish within $scenario_seconds s"
    failed=$((failed + 1))
  elif [ "$status" -ne 0 ]; then
    echo "FAILED $name: the scenario's shell ended with status $status: $(tail -n 2 "$dir/stderr" | tr '\n' ' ')"
    failed=$((failed + 1))
  elif ! grep -q '^ok \|^FAILED ' <<<"$output"; then
    echo "FAILED $name: made no check"
    failed=$((failed + 1))
  fi
  printf -- '--     %s took %.1f s\n' "$name" "$((($(date +%s%N) - started) / 1000000))e-3"
}

zorth_gui_start_display
for dpi in 96 144; do
  declare -n list="scenarios_${dpi}dpi"
  [ ${#list[@]} -gt 0 ] || continue
  echo "== at $dpi DPI"
  # Bounded like everything else: a first boot takes about 20 s.
  # shellcheck disable=SC2016
  if ! timeout --kill-after=10 300 bash -c '
    source "$E2E_ROOT/scripts/wine-env.sh"
    source "$E2E_ROOT/scripts/wine-gui.sh"
    source "$E2E_ROOT/e2e/lib.sh"
    prepare_prefix "$1"
  ' _ "$dpi"; then
    echo "FAILED setting up the Wine prefix at $dpi DPI"
    failed=$((failed + 1))
    continue
  fi
  for name in "${list[@]}"; do run_scenario "$name"; done
done

echo "-- the suite took $(($(date +%s) - suite_started)) s; screenshots in ${E2E_SHOTS#"$repo"/}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
