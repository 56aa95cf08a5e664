#!/usr/bin/env bash
# Runs shellcheck on every shell script of the project: the files git knows
# (committed or new, not ignored) that end in .sh or start with a shell's #!
# line. Sourced files are followed (-x) from the top folder. Exits non-zero on
# any finding.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  case $f in
    *.sh) scripts+=("$f") ;;
    *) head -n 1 "$f" | grep -Eq '^#!.*[/ ](ba|da|k)?sh( |$)' && scripts+=("$f") ;;
  esac
done < <(git ls-files -z --cached --others --exclude-standard)

shellcheck -x "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, no findings"
