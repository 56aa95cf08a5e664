#!/usr/bin/env bash
# Checks that clang-format (Debian 12's, version 14) with the project's
# .clang-format changes nothing in the C++ sources git knows (committed or
# new, not ignored). Prints each file it would change with the number of lines,
# and a total; exits non-zero when there is any.
#
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    format those files in place
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fix=false
case ${1:-} in
  --fix) fix=true ;;
  "") ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

format=clang-format-14
command -v "$format" >/dev/null || format=clang-format
"$format" --version | grep -q 'version 14\.' ||
  { echo "check-format.sh needs clang-format 14 (run scripts/setup.sh)" >&2; exit 1; }

sources=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && sources+=("$f")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')

if $fix; then
  "$format" -i "${sources[@]}"
  echo "formatted ${#sources[@]} files"
  exit 0
fi

files=0 lines=0
for f in "${sources[@]}"; do
  # Lines of the file that the format would replace.
  n=$("$format" "$f" | diff --unchanged-line-format= --old-line-format=x --new-line-format= "$f" - | wc -c || true)
  if [ "$n" -gt 0 ]; then
    echo "  $f: $n changed"
    files=$((files + 1)) lines=$((lines + n))
  fi
done
if [ "$files" -gt 0 ]; then
  echo "clang-format would change $lines lines in $files of ${#sources[@]} files; run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "clang-format: ${#sources[@]} files, all formatted"
