#!/usr/bin/env bash
# Builds the unit test program for Windows and runs it under Wine on the Win32
# platform. Arguments go to the test program (e.g. --gtest_filter=Win32*).
# Exits with the test program's code; 124 when it ran out of time.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/wine-env.sh

cmake --preset windows >/dev/null
cmake --build build/windows --target zorth_tests -j2
zorth_wine_boot

status=0
timeout --kill-after=10 "${ZORTH_WINE_TIMEOUT:-300}" wine build/windows/tests/zorth_tests.exe "$@" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "zorth_tests.exe ran out of time; ending what is left in the prefix" >&2
  wineserver -k || true
fi
exit "$status"
