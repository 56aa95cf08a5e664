#!/usr/bin/env bash
# Builds the config rewrite's fuzz target with clang (a build of its own under
# build/fuzz, apart from the g++ build) and runs it for a bounded time from the
# committed seed corpus. Fails on any finding: a mismatch with the plain
# second implementation, a sanitizer report, a crash, a leak or a timeout.
#   ZORTH_FUZZ_SECONDS   how long to fuzz (default 120)
# Further arguments go to libFuzzer (e.g. -seed=1234 or -jobs=4).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${ZORTH_FUZZ_SECONDS:-120}"

cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j"$(nproc)"

# New inputs go to a working corpus; the committed seeds stay as they are.
work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
# The target's install tree lives in memory where possible: every input is
# written, rewritten and flushed on real files.
parent=/dev/shm
[ -d "$parent" ] && [ -w "$parent" ] || parent="${TMPDIR:-/tmp}"
tree_dir=$(mktemp -d "$parent/zorth-fuzz-run.XXXXXX")
trap 'rm -rf "$tree_dir"' EXIT

echo "fuzzing the config rewrite for ${seconds} s (install trees under $tree_dir)"
status=0
TMPDIR="$tree_dir" build/fuzz/config_rewrite_fuzzer "$work/corpus" fuzz/corpus \
  -dict=fuzz/config.dict -max_len=65536 -timeout=30 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -artifact_prefix="$work/findings/" -print_final_stats=1 "$@" \
  >"$work/log" 2>&1 || status=$?
tail -n 12 "$work/log"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
  grep -A 12 -E 'MISMATCH|ERROR|runtime error' "$work/log" | head -n 40 || true
  echo "fuzzing found a problem (exit $status); the input is in $work/findings, the log in $work/log" >&2
  exit 1
fi
echo "fuzzing: no findings"
