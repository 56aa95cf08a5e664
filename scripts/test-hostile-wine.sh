#!/usr/bin/env bash
# The real launcher under Wine on generated hostile install trees (see
# docs/HOSTILE-INSTALLS.md): the fixed cases, then 200 trees by default, drawn
# from the seed of the commit under test (scripts/hostile-seed.sh) unless
# --seed or --fresh-seed says otherwise. Ends with "hostile installs (wine):
# <N> trees, seed <S>, <F> failed"; exits non-zero when a tree failed.
#
#   scripts/test-hostile-wine.sh [--trees N] [--seed S | --fresh-seed | --tree SEED]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$(pwd)

trees=200 seed_given=
for ((i = 1; i <= $#; i++)); do
  case ${!i} in
    --trees) j=$((i + 1)) && trees=${!j} ;;
    --seed | --fresh-seed | --tree) seed_given=1 ;;
  esac
done
seed=()
if [ -z "$seed_given" ]; then
  commit_seed=$(bash scripts/hostile-seed.sh)
  seed=(--seed "$commit_seed")
fi

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target zorthdm_launcher zorthdm_standin e2e_driver >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j2 --target hostile_wine >/dev/null

export LC_ALL=C.UTF-8
# The stand-ins record and end without showing anything.
export ZORTH_STANDIN_QUIET=1
# The end-to-end suite's prefix, booted by the stage before this one.
export ZORTH_WINEPREFIX=${ZORTH_WINEPREFIX:-$repo/build/wineprefix-e2e}
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
# shellcheck source=scripts/wine-gui.sh
source scripts/wine-gui.sh
trap zorth_gui_stop EXIT

zorth_gui_start_display
timeout --kill-after=10 300 bash -c 'source scripts/wine-env.sh; source scripts/wine-gui.sh; zorth_gui_prefix 96'
# Each tree's waits are bounded; the whole run as well, at a few seconds a tree.
timeout --kill-after=10 $((120 + trees * 6)) build/native/tests/hostile/hostile_wine --build "$repo/build/windows" \
  --source "$repo" --work "$repo/build/hostile-wine" "${seed[@]}" "$@"
