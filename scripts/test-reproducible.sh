#!/usr/bin/env bash
# Builds the release .exe twice from the working tree, in two folders of
# different names and depths, with different build times (SOURCE_DATE_EPOCH
# and the clock), time zones, locales, umasks and Python hash seeds, and
# checks that the two are byte for byte the same. Leaves the .exe it proved in
# build/reproducible/ for the checks after it (scripts/test.sh).
# On a difference it names the intermediate files (objects, pictures,
# resources) that differ, to show where the build picks up its surroundings.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

kept=$root/build/reproducible
rm -rf "$kept"
mkdir -p build
tmp=$(mktemp -d "$root/build/reproducible.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
one="$tmp/one"
two="$tmp/second build/in a deeper folder"

# build_in FOLDER UMASK VAR=VALUE...
build_in() {
  local dir=$1 mask=$2
  shift 2
  (umask "$mask" && env "$@" bash scripts/release.sh --worktree --work "$dir" --dist "$dir/dist") >/dev/null
}
build_in "$one" 022 TZ=UTC LANG=C PYTHONHASHSEED=1 SOURCE_DATE_EPOCH=946684800
sleep 1 # a different second for anything that reads the clock
build_in "$two" 077 TZ=Pacific/Kiritimati LANG=C.UTF-8 PYTHONHASHSEED=2 SOURCE_DATE_EPOCH="$(date +%s)"

a="$one/dist/zorthdm_launcher.exe"
b="$two/dist/zorthdm_launcher.exe"
if cmp -s "$a" "$b"; then
  mkdir -p "$kept" && cp "$a" "$kept/"
  echo "same bytes in both folders: $(cut -d' ' -f1 "$one/dist/SHA256SUMS") ($(stat -c %s "$a") bytes)"
  exit 0
fi
echo "FAILED: the two builds differ:" >&2
cmp -l "$a" "$b" | head -n 8 >&2 || true
echo "intermediate files that differ:" >&2
(cd "$one/obj" && find . -type f \( -name '*.obj' -o -name '*.a' -o -name '*.bmp' -o -name '*.ico' -o -name '*.res' \) -print0) |
  while IFS= read -r -d '' f; do
    cmp -s "$one/obj/$f" "$two/obj/$f" || echo "  $f" >&2
  done
exit 1
