#!/usr/bin/env bash
# Checks that each given .exe starts on Windows 7: every function in its import
# table must be in platform/win32/imports.txt with Windows 7 or older as the
# oldest Windows that has it. Names each import that is not, and fails; on
# success prints, per .exe, how many imports it checked and the newest Windows
# they need. Reads the table with MinGW-w64's objdump; delay-loaded imports
# are refused, since they would escape the check.
#
#   scripts/check-windows-imports.sh FILE.exe...
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
list=$root/platform/win32/imports.txt
objdump=i686-w64-mingw32-objdump

if [ $# -eq 0 ]; then
  echo "usage: $0 FILE.exe..." >&2
  exit 2
fi
command -v "$objdump" >/dev/null || {
  echo "$objdump is missing (binutils-mingw-w64-i686; scripts/setup.sh installs it)" >&2
  exit 2
}

status=0
for exe in "$@"; do
  if [ ! -f "$exe" ]; then
    echo "FAILED $exe: no such file" >&2
    status=1
    continue
  fi
  dump=$("$objdump" -p "$exe") || {
    echo "FAILED $exe: $objdump cannot read it" >&2
    status=1
    continue
  }
  # The list first, then objdump's text: the import tables (a "DLL Name:" line,
  # then one line per function: address, hint, name, or "<none>" for an
  # import by ordinal) and the data directory's delay-import entry.
  awk -v exe="$exe" -v list="${list#"$root"/}" '
    BEGIN {
      split("XP Vista 7 8 8.1 10", order, " ")
      for (i in order) rank[order[i]] = i
      supported = rank["7"]
    }
    function rank_of(windows) {
      if (windows in rank) return rank[windows]
      if (windows == "11" || windows ~ /^10-[0-9]+(H[12])?$/) return rank["10"] + 1
      return 0
    }
    FNR == NR {
      sub(/#.*/, "")
      if (NF == 0) next
      if (NF != 3 || !rank_of($3)) {
        printf "%s:%d: not \"DLL function oldest-Windows\" with a Windows of XP, Vista, 7, 8, 8.1, 10, 10-<version> or 11: %s\n", list, FNR, $0 > "/dev/stderr"
        broken = 1
        next
      }
      key = tolower($1) " " $2
      if (key in oldest) {
        printf "%s:%d: %s %s is listed twice\n", list, FNR, $1, $2 > "/dev/stderr"
        broken = 1
      }
      oldest[key] = $3
      next
    }
    /^Entry d / && $3 != "00000000" { delayed = 1 }
    /^The Import Tables/ { in_imports = 1; next }
    in_imports && /^[^ \t]/ { in_imports = 0 }
    in_imports && /^\tDLL Name:/ { dll = $3; dlls[tolower(dll)] = 1; next }
    in_imports && dll != "" && /^\t[0-9a-f]+\t/ {
      name = $3 == "<none>" ? "ordinal " $2 : $3
      key = tolower(dll) " " name
      checked++
      if (!(key in oldest)) {
        printf "FAILED %s: imports %s from %s, which is not in %s\n", exe, name, dll, list > "/dev/stderr"
        failed++
      } else if (rank_of(oldest[key]) > supported) {
        printf "FAILED %s: imports %s from %s, which needs Windows %s (%s)\n", exe, name, dll, oldest[key], list > "/dev/stderr"
        failed++
      } else if (rank_of(oldest[key]) > newest_rank) {
        newest_rank = rank_of(oldest[key])
        newest = oldest[key]
        needing = name
      } else if (rank_of(oldest[key]) == newest_rank) {
        needing = needing ", " name
      }
    }
    END {
      if (broken) exit 1
      if (delayed) {
        printf "FAILED %s: has delay-loaded imports, which this check does not read\n", exe > "/dev/stderr"
        exit 1
      }
      if (checked == 0) {
        printf "FAILED %s: no imports found; is it a Windows program, and does %s still print its import tables?\n", exe, "objdump -p" > "/dev/stderr"
        exit 1
      }
      if (failed) {
        printf "%d of %d imports of %s would stop it from starting on Windows 7. A function Windows 7 lacks must be looked up at run time (on the list in platform/win32/late_calls.h), with a fallback; a function Windows 7 has goes in %s with the oldest Windows from its documentation.\n", failed, checked, exe, list > "/dev/stderr"
        exit 1
      }
      ndlls = 0
      for (d in dlls) ndlls++
      printf "%s: %d imports from %d DLLs checked, all there on Windows 7; the newest came with Windows %s: %s\n", exe, checked, ndlls, newest, needing
    }
  ' "$list" - <<<"$dump" || status=1
done
exit "$status"
