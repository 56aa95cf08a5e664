#!/usr/bin/env bash
# Builds every Windows target (the launcher, the e2e tools, the unit tests)
# with the second compiler, clang, warnings as errors, and runs the unit tests
# it built under Wine on the Win32 platform. Arguments go to the test program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh

cmake --preset windows-clang >/dev/null
cmake --build --preset windows-clang -j2
zorth_wine_run_tests build/windows-clang/tests/zorth_tests.exe "$@"
