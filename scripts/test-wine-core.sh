#!/usr/bin/env bash
# Builds the unit test program for Windows and runs it under Wine on the Win32
# platform. Arguments go to the test program (e.g. --gtest_filter=Win32*).
# Exits with the test program's code; 124 or 137 when it ran out of time.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh

cmake --preset windows >/dev/null
cmake --build build/windows --target zorth_tests -j2
zorth_wine_run_tests build/windows/tests/zorth_tests.exe "$@"
