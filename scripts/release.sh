#!/usr/bin/env bash
# Builds the launcher as players download it: the committed tree of HEAD,
# copied into a fresh folder and built there from scratch (MinGW-w64 i686,
# MinSizeRel, stripped). Writes dist/zorthdm_launcher.exe and dist/SHA256SUMS
# and prints both. The build is reproducible: the same commit gives the same
# bytes in any folder, at any time, on any Debian 12 with scripts/setup.sh's
# packages.
#
#   scripts/release.sh [--worktree] [--work DIR] [--dist DIR]
#
#   --worktree  build the working tree's files as they are (tracked and new,
#               without git-ignored ones) instead of HEAD's; for checking the
#               build itself before committing
#   --work DIR  where the source copy and the build folder go
#               (default build/release; emptied first)
#   --dist DIR  where the .exe and SHA256SUMS go (default dist)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

from=HEAD
work=$root/build/release
dist=$root/dist
while [ $# -gt 0 ]; do
  case $1 in
    --worktree) from=worktree; shift ;;
    --work) work=${2:?--work needs a folder}; shift 2 ;;
    --dist) dist=${2:?--dist needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || {
  echo "release.sh builds from git; run it in a clone of the repository" >&2
  exit 1
}

# A clean copy of the source: nothing from earlier builds or from files git
# does not know can reach the release.
rm -rf "$work"
mkdir -p "$work/src" "$dist"
work=$(cd "$work" && pwd)
dist=$(cd "$dist" && pwd)
if [ "$from" = HEAD ]; then
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "note: the working tree has uncommitted changes; the release is built from HEAD without them" >&2
  fi
  git archive --format=tar HEAD | tar -x -C "$work/src"
  commit=$(git rev-parse HEAD)
else
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar -c --null -T - | tar -x -C "$work/src"
  commit="$(git rev-parse HEAD) with the working tree's changes"
fi

# Anything that reads the clock gets the commit's time instead (unless the
# caller set one). The .exe must not depend on it: the test command builds
# with two different ones.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct HEAD)}
export SOURCE_DATE_EPOCH

cmake -S "$work/src" -B "$work/obj" \
  -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DZORTH_TESTS=OFF >/dev/null
cmake --build "$work/obj" --target zorthdm_launcher -j2 >/dev/null

cp "$work/obj/app/zorthdm_launcher.exe" "$dist/zorthdm_launcher.exe"
(cd "$dist" && sha256sum zorthdm_launcher.exe >SHA256SUMS)
echo "built from $commit"
echo "with Debian's $(dpkg-query -W -f='${Package} ${Version}, ' g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev | sed 's/, $//')"
echo "$dist/zorthdm_launcher.exe ($(stat -c %s "$dist/zorthdm_launcher.exe") bytes)"
echo "$dist/SHA256SUMS:"
cat "$dist/SHA256SUMS"
