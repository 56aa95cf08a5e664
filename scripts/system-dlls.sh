# shellcheck shell=bash
# Sourced by the checks of what a Windows program of the build imports
# (scripts/test-wine-smoke.sh, scripts/bench.sh). A player copies the one
# .exe, so it may import only DLLs that the system folder of every Windows it
# runs on holds: these all ship with Windows 7 and later (bcrypt.dll, the
# newest, since Vista; the others since XP).

zorth_system_dlls=(
  advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll gdi32.dll imm32.dll kernel32.dll msimg32.dll
  msvcrt.dll ole32.dll oleaut32.dll rpcrt4.dll secur32.dll setupapi.dll shell32.dll shlwapi.dll user32.dll
  uxtheme.dll version.dll winmm.dll winspool.drv ws2_32.dll
)

# The DLLs PROGRAM imports, in lower case, one a line; fails when it cannot
# be read.
zorth_imported_dlls() {
  local table
  table=$(i686-w64-mingw32-objdump -p "$1") || return 1
  awk '/DLL Name:/ { print tolower($3) }' <<<"$table" | sort -u
}

# Prints the DLLs PROGRAM imports beyond the system's; fails when there are
# any, or when it imports nothing at all (not a program of the build).
zorth_non_system_dlls() {
  local imported dll status=0
  imported=$(zorth_imported_dlls "$1") && [ -n "$imported" ] || return 1
  while read -r dll; do
    [[ " ${zorth_system_dlls[*]} " == *" $dll "* ]] || { echo "$dll"; status=1; }
  done <<<"$imported"
  return "$status"
}
