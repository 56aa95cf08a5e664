#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 and runs every test of the project.
# Stages: the format and shellcheck checks; native unit tests; the launch core
# on generated hostile install trees; the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer; the Windows build with
# clang; the release build twice, compared byte for byte; the imports of both
# compilers' .exe against the functions Windows 7 has; the Windows build and
# the Windows checks under Wine; the config rewrite killed at random moments,
# and fuzzed; the real launcher end to end under Wine, then on generated
# hostile install trees. Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

stage() { printf '\n=== %s ===\n' "$*"; }

stage "source format (clang-format)"
bash scripts/check-format.sh

stage "shell scripts (shellcheck)"
bash scripts/check-shell.sh

stage "native build and unit tests"
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
ctest --preset native -j"$(nproc)"

stage "the launch core on generated hostile install trees (thousands, the seed from the commit under test)"
build/native/tests/hostile/hostile_installs --seed "$(bash scripts/hostile-seed.sh)"

stage "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZORTH_SANITIZE=ON -DZORTH_WERROR=ON >/dev/null
cmake --build build/sanitize -j"$(nproc)"
ctest --test-dir build/sanitize -j"$(nproc)" --output-on-failure

stage "the Windows build with clang, warnings as errors, and its unit tests under Wine"
bash scripts/test-clang.sh

stage "the release .exe built twice in two folders: the same bytes"
bash scripts/test-reproducible.sh

stage "the release .exe and the clang build's .exe import only what Windows 7 has"
bash scripts/check-windows-imports.sh build/reproducible/zorthdm_launcher.exe build/windows-clang/app/zorthdm_launcher.exe

stage "unit tests cross-built for Windows, on the Win32 platform under Wine"
bash scripts/test-wine-core.sh

stage "the real launcher under Wine: start-up, focus order, close"
bash scripts/test-wine-smoke.sh

stage "the config rewrite killed at random moments (500 kills of a 24 MiB rewrite)"
# In memory when there is room for the configs' six copies, for speed.
kill_dir=/dev/shm
[ -w "$kill_dir" ] && [ "$(df --output=avail -k "$kill_dir" | tail -n 1)" -gt 262144 ] || kill_dir="${TMPDIR:-/tmp}"
build/native/reliability/config_kill_test --dir "$kill_dir"

stage "the config rewrite fuzzed against a plain second implementation"
bash scripts/test-fuzz.sh

stage "the real launcher under Wine, end to end: layout, launches, messages, help, hard folders"
bash scripts/test-e2e.sh

stage "the real launcher under Wine on generated hostile install trees"
bash scripts/test-hostile-wine.sh
