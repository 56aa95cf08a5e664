#!/usr/bin/env bash
# Measures the launcher against standard tools and prints a table of ratios:
#   1. the config rewrite (EditConfig) against cp and GNU sed;
#   2. the config listing (ListConfigFiles) against find;
#   3. start-up of zorthdm_launcher.exe under Wine against a blank window and
#      the same controls alone, and the Launch click to the game's first
#      instruction against the same file work done directly;
#   4. the .exe's size and the DLLs it imports.
# Builds in release mode: build/bench (native, Google Benchmark) and
# build/bench-windows (the .exe as it ships, MinSizeRel). Generated files go
# to a temporary folder under build/bench, on the same disk as the build.
# The table is also written to build/bench/results.md; the raw tool output
# goes to build/bench/bench.log.
#   --quick   fewer runs and no 1 GiB config, to try the script out
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/bench.sh [--quick]" >&2; exit 2 ;;
esac

bash scripts/setup.sh

native=$root/build/bench
windows=$root/build/bench-windows
mkdir -p "$native"
log=$native/bench.log
: >"$log"
stage() { printf '=== %s\n' "$*" >&2; printf '\n=== %s\n' "$*" >>"$log"; }

stage "release build (build/bench)"
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DZORTH_BENCH=ON -DZORTH_TESTS=OFF >>"$log"
cmake --build "$native" -j2 --target zorth_bench zorth_bench_tool >>"$log"
tool=$native/bench/zorth_bench_tool

work=$(mktemp -d -p "$native" work.XXXXXX)
table=$work/table.md
xvfb_started=0
cleanup() {
  if [ "$xvfb_started" = 1 ]; then zorth_gui_stop || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

q() { printf '%q' "$1"; }
# Seconds (or a blank) as a short time.
show_time() { awk -v s="$1" 'BEGIN { if (s == "") print "-"; else if (s < 1) printf "%.1f ms", s * 1000; else printf "%.2f s", s }'; }
# a / b as a ratio, optionally divided further by $3.
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-1}" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2fx", a / b / d }'; }
# Median seconds of a named command in a hyperfine CSV.
median() { awk -F, -v n="$2" '$1 == n { print $4 }' "$1"; }
# Peak resident memory of one run of a command, in MiB.
peak_mib() { local out=$work/rss; /usr/bin/time -f %M -o "$out" "$@" >/dev/null; awk '{ printf "%.1f", $1 / 1024 }' "$out"; }
run_hyperfine() { hyperfine --style basic "$@" >>"$log" 2>&1; }
emit() { printf '%s\n' "$*" >>"$table"; }

fs=$(findmnt -no FSTYPE,SOURCE -T "$work" | awk '{ print $1 " on " $2 }')
cores=$(nproc)
emit "# zorthdm_launcher benchmarks"
emit ""
emit "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $cores cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')),"
emit "$(awk '{ printf "%.1f GiB", $2 / 1048576 }' <(grep MemTotal /proc/meminfo)) memory; files on $fs; load average at start $(cut -d' ' -f1-3 /proc/loadavg)."
emit "Medians. Before every timed run hyperfine restores the command's input (cp's output is removed, so cp writes a"
emit "new file like the others) and runs 'sync', so every run does the same work and none pays for another's writes."
[ "$quick" = 0 ] || emit "Quick run: fewer repetitions, no 1 GiB config."

# ---------------------------------------------------------------------------
stage "config rewrite against cp and sed"
emit ""
emit "## Config rewrite"
emit ""
emit "Configs of CR LF lines, one in ten \`set character \"0\"\`, the rest like \`seta cl_maxfps \"125\"\`; the last row is one"
emit "line of such settings joined by \"; \". EditConfig writes the rewritten text twice (the config and current.cfg)"
emit "and fsyncs both before renaming them into place: twice the bytes cp writes, and cp and sed never wait for the disk."
emit "\"EditConfig unsynced\" is the same run on a platform that skips the fsyncs. \"per byte\" halves a ratio for the"
emit "doubled output. Peak RSS is that of the process doing the work (for sed + mv, of sed)."
emit ""
emit "| config | command | median | x cp | x cp per byte | x sed + mv | peak RSS |"
emit "|---|---|---:|---:|---:|---:|---:|"

if [ "$quick" = 1 ]; then
  cases=("1 MiB:1048576:lines:1:10" "64 MiB:67108864:lines:1:5" "64 MiB, one line:67108864:single-line:1:5")
else
  cases=("1 MiB:1048576:lines:3:30" "64 MiB:67108864:lines:1:10" "1 GiB:1073741824:lines:0:5"
         "64 MiB, one line:67108864:single-line:1:10")
fi
declare -A edit_peak edit_vs_cp edit_vs_sed
identical=yes held_peak=""
for entry in "${cases[@]}"; do
  IFS=: read -r label bytes shape warmup runs <<<"$entry"
  stage "  $label"
  d=$work/rewrite
  rm -rf "$d"
  mkdir -p "$d/tree/data" "$d/untree/data"
  shape_arg=()
  [ "$shape" = single-line ] && shape_arg=(single-line)
  "$tool" config "$d/master.cfg" "$bytes" "${shape_arg[@]}"
  cp "$d/master.cfg" "$d/sed.cfg"
  cp "$d/master.cfg" "$d/tree/data/bench.cfg"
  cp "$d/master.cfg" "$d/untree/data/bench.cfg"
  sed_cmd="sed 's/set character \"0\"/set character \"2\"/g' $(q "$d/sed.cfg") > $(q "$d/sed.new") && mv $(q "$d/sed.new") $(q "$d/sed.cfg")"
  restore() { echo "cp $(q "$d/master.cfg") $(q "$1") && sync"; }
  csv=$work/rewrite.csv
  run_hyperfine --warmup "$warmup" --runs "$runs" --export-csv "$csv" \
    --prepare "rm -f $(q "$d/cp.out") && sync" --prepare "rm -f $(q "$d/cp.out") && sync" \
    --prepare "$(restore "$d/sed.cfg")" \
    --prepare "$(restore "$d/tree/data/bench.cfg")" --prepare "$(restore "$d/untree/data/bench.cfg")" \
    -n "cp" "cp $(q "$d/master.cfg") $(q "$d/cp.out")" \
    -n "cp + fsync" "cp $(q "$d/master.cfg") $(q "$d/cp.out") && sync $(q "$d/cp.out")" \
    -n "sed + mv" "$sed_cmd" \
    -n "EditConfig" "$(q "$tool") edit $(q "$d/tree") bench.cfg 2" \
    -n "EditConfig unsynced" "$(q "$tool") edit-unsynced $(q "$d/untree") bench.cfg 2"
  # The rewrite must give exactly what sed gives, in the config and in current.cfg.
  cmp -s "$d/sed.cfg" "$d/tree/data/bench.cfg" && cmp -s "$d/sed.cfg" "$d/tree/data/current.cfg" &&
    cmp -s "$d/sed.cfg" "$d/untree/data/current.cfg" || identical=no

  cp_s=$(median "$csv" "cp")
  sed_s=$(median "$csv" "sed + mv")
  rss_cp=$(peak_mib cp "$d/master.cfg" "$d/cp.out")
  rss_sed=$(peak_mib sed 's/set character "0"/set character "2"/g' "$d/master.cfg")
  cp "$d/master.cfg" "$d/tree/data/bench.cfg"
  rss_edit=$(peak_mib "$tool" edit "$d/tree" bench.cfg 2)
  # Now the config holds S2 and no S0: a line of it must be held whole until
  # its end shows whether an S0 follows.
  [ "$shape" = single-line ] && held_peak=$(peak_mib "$tool" edit "$d/tree" bench.cfg 0)
  for name in "cp" "cp + fsync" "sed + mv" "EditConfig" "EditConfig unsynced"; do
    s=$(median "$csv" "$name")
    case "$name" in
      cp) rss=$rss_cp per="-" ;;
      "cp + fsync") rss="" per="-" ;;
      "sed + mv") rss=$rss_sed per="-" ;;
      *) rss=$rss_edit per=$(ratio "$s" "$cp_s" 2) ;;
    esac
    [ "$name" = "EditConfig unsynced" ] && rss=""
    emit "| $label | $name | $(show_time "$s") | $(ratio "$s" "$cp_s") | $per | $(ratio "$s" "$sed_s") | ${rss:+$rss MiB} |"
  done
  edit_s=$(median "$csv" "EditConfig")
  edit_peak[$label]=$rss_edit
  # shellcheck disable=SC2034 # read by name in list_of and ratios_of
  edit_vs_cp[$label]=$(ratio "$edit_s" "$cp_s")
  # shellcheck disable=SC2034 # read by name in list_of and ratios_of
  edit_vs_sed[$label]=$(ratio "$edit_s" "$sed_s")
  rm -rf "$d"
done
emit ""
emit "Output identical to sed's (config and current.cfg): $identical."

# ---------------------------------------------------------------------------
stage "in-process figures (Google Benchmark)"
gcsv=$work/gbench.csv
min_time=()
[ "$quick" = 1 ] && min_time=(--benchmark_min_time=0.1)
ZORTH_BENCH_DIR=$work/gbench "$native/bench/zorth_bench" --benchmark_out="$gcsv" --benchmark_out_format=csv \
  "${min_time[@]}" >>"$log" 2>&1
rm -rf "$work/gbench"
# name (without the aggregate suffix) -> "real_ms cpu_ms bytes_per_second"
gbench() { awk -F, -v n="$1" '{ gsub(/"/, "", $1) } $1 ~ /_median$/ && index($1, n) == 1 { print $3, $4, $6; exit }' "$gcsv"; }
emit ""
emit "## In process (Google Benchmark, medians of 5 repetitions)"
emit ""
emit "Debian's libbenchmark says it was built as DEBUG; that slows only its own bookkeeping around the timed loops."
emit ""
emit "| figure | wall | CPU | throughput |"
emit "|---|---:|---:|---:|"
for row in "BM_RewriteInMemory/MiB:64/single_line:0|rewrite alone in memory, 64 MiB of lines" \
           "BM_RewriteInMemory/MiB:64/single_line:1|rewrite alone in memory, one 64 MiB line" \
           "BM_EditConfig/synced/MiB:1/|EditConfig, 1 MiB" \
           "BM_EditConfig/synced/MiB:64/|EditConfig, 64 MiB" \
           "BM_EditConfig/unsynced/MiB:1/|EditConfig unsynced, 1 MiB" \
           "BM_EditConfig/unsynced/MiB:64/|EditConfig unsynced, 64 MiB" \
           "BM_ListConfigFiles/files:100000|ListConfigFiles, 100,000 files"; do
  IFS='|' read -r name label <<<"$row"
  read -r real cpu bps <<<"$(gbench "$name")"
  emit "| $label | $(show_time "$(awk -v m="$real" 'BEGIN { print m / 1000 }')") | $(show_time "$(awk -v m="$cpu" 'BEGIN { print m / 1000 }')") | $(awk -v b="$bps" 'BEGIN { if (b == "") print "-"; else printf "%.0f MB/s", b / 1e6 }') |"
  [ "$label" = "ListConfigFiles, 100,000 files" ] && list_inproc_ms=$real
done

# ---------------------------------------------------------------------------
stage "config listing against find"
d=$work/list
mkdir -p "$d"
"$tool" data "$d/data" 100000
same_list=yes
diff -q <(find "$d/data" -maxdepth 1 -name '*.cfg' -printf '%f\n' | sort) <("$tool" list "$d" | sort) >/dev/null ||
  same_list=no
csv=$work/list.csv
runs=30
[ "$quick" = 1 ] && runs=10
run_hyperfine --warmup 3 --runs "$runs" --export-csv "$csv" \
  -n "find" "find $(q "$d/data") -maxdepth 1 -name '*.cfg'" \
  -n "ListConfigFiles" "$(q "$tool") list $(q "$d")"
find_s=$(median "$csv" "find")
list_s=$(median "$csv" "ListConfigFiles")
rm -rf "$d"
emit ""
emit "## Config listing"
emit ""
emit "A data folder of 100,000 empty files, half of them .cfg (the others .pak, .tga, .wal, .txt, .cfg.bak);"
emit "whole processes, each printing the 50,000 names. Same names as find: $same_list."
emit ""
emit "| command | median | x find |"
emit "|---|---:|---:|"
emit "| find data -maxdepth 1 -name '*.cfg' | $(show_time "$find_s") | 1.00x |"
emit "| ListConfigFiles | $(show_time "$list_s") | $(ratio "$list_s" "$find_s") |"
emit "| ListConfigFiles in process (no process start, Google Benchmark) | $(show_time "$(awk -v m="$list_inproc_ms" 'BEGIN { print m / 1000 }')") | $(ratio "$(awk -v m="$list_inproc_ms" 'BEGIN { print m / 1000 }')" "$find_s") |"

# ---------------------------------------------------------------------------
stage "Windows build (build/bench-windows, MinSizeRel as shipped)"
cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DZORTH_TESTS=OFF -DZORTH_BENCH=ON >>"$log"
cmake --build "$windows" -j2 --target zorthdm_launcher zorth_launcher_steps zorth_startup_probe zorth_blank_window \
  zorth_blank_window_imports zorth_same_controls zorth_click_to_game zorth_launch_floor zorth_first_instruction >>"$log"
exe=$windows/app/zorthdm_launcher.exe

stage "start-up under Wine"
emit ""
emit "## Start-up under Wine"
emit ""
caption='Velt v1.2.2 Launcher'
# A prefix of its own, so no other test's window can share the caption.
export ZORTH_WINEPREFIX=$native/wineprefix
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
# shellcheck source=scripts/wine-gui.sh
source scripts/wine-gui.sh
zorth_gui_prefix 96 >>"$log" 2>&1
# Always a private X display: the same conditions on every machine, and no
# windows flashing on the user's desktop.
zorth_gui_start_display
xvfb_started=1
# The launcher lists the data folder and clears skins at load: give it an
# install tree of its own as the working directory.
tree=$work/install
mkdir -p "$tree/data/skins"
for name in dm ffa tourney; do printf 'set character "0"\r\n' >"$tree/data/$name.cfg"; done
# Blocks of interleaved runs: the ratios within a block are taken under the
# same load, and the blocks show how far they wander with it.
startup_blocks=$([ "$quick" = 1 ] && echo 2 || echo 3)
startup_runs=$([ "$quick" = 1 ] && echo 10 || echo 30)
click_runs=$([ "$quick" = 1 ] && echo 10 || echo 20)
# Click to game: an install tree with the game stand-in whose first
# instruction reads the clock, a config, the first character's skins.
ctree=$work/click-install
mkdir -p "$ctree/data/skins"
cp "$windows/bench/zorth_first_instruction.exe" "$ctree/zorthdm.exe"
"$tool" config "$ctree/data/dm.cfg" 16384
for skin in m_handh_arlen.tga w_sclaw_arlen.wal w_glove_arlen.wal; do
  head -c 65536 /dev/urandom >"$ctree/data/skins/$skin"
done
touch "$ctree/data/unused_pak5.pak"
win() { winepath -w "$1" 2>/dev/null; }
# name -> "median min max" of a probe's output line
field() { grep -m1 "^$2" "$1" | tr -d '\r' | cut -d' ' -f2-; }
med() { field "$1" "$2" | cut -d' ' -f1; }
declare -a block_rows
# The step-timing build of the launcher appends a line per start here.
steps_file=$work/steps.txt
ZORTH_STEPS_FILE=$(win "$steps_file")
export ZORTH_STEPS_FILE
for block in $(seq 1 "$startup_blocks"); do
  stage "  start-up, block $block of $startup_blocks"
  startup_out=$work/startup.$block.txt
  (cd "$tree" && timeout 900 wine "$windows/bench/zorth_startup_probe.exe" "$startup_runs" \
    "$(win "$exe")" "$caption" \
    "$(win "$windows/bench/zorth_same_controls.exe")" "Same Controls" \
    "$(win "$windows/bench/zorth_blank_window.exe")" "Blank Window" \
    "$(win "$windows/bench/zorth_blank_window_imports.exe")" "Blank Window With Imports" \
    "$(win "$windows/bench/zorth_launcher_steps.exe")" "$caption") \
    >"$startup_out" 2>>"$log"
  cat "$startup_out" >>"$log"
  stage "  click to game, block $block of $startup_blocks"
  click_out=$work/click.$block.txt
  timeout 900 wine "$windows/bench/zorth_click_to_game.exe" "$click_runs" "$(win "$exe")" \
    "$(win "$windows/bench/zorth_launch_floor.exe")" "$(win "$ctree")" dm.cfg \
    >"$click_out" 2>>"$log" || echo "click_to_game failed" >>"$log"
  cat "$click_out" >>"$log"
  l=$(med "$startup_out" zorthdm_launcher) s=$(med "$startup_out" zorth_same_controls)
  b=$(med "$startup_out" zorth_blank_window.exe) c=$(med "$click_out" click_to_game)
  # The floor is the faster of its two ways to start the game.
  f=$(awk -v a="$(med "$click_out" floor)" -v b="$(med "$click_out" plain_floor)" \
    'BEGIN { if (a == "" || (b != "" && b + 0 < a + 0)) print b; else print a }')
  # The floor with the launcher's whole form: what a window of 20 controls
  # ending while the game starts costs on its own.
  g=$(med "$click_out" form_floor)
  block_rows+=("| $block | $(cut -d' ' -f1-3 /proc/loadavg) | $l | $s | $b | $(ratio "$l" "$s") | $(ratio "$l" "$b") | $(ratio "$s" "$b") | $c | $f | $(ratio "$c" "$f") | $g | $(ratio "$c" "$g") |")
  startup_ratios+=("$(ratio "$l" "$s")") click_ratios+=("$(ratio "$c" "$f")")
done
zorth_gui_stop
xvfb_started=0
# The tables show the last block; the spread table every block.
# name median min max p25 p75 -> a row's middle cells
cells() {
  local ms min max p25 p75
  read -r ms min max p25 p75 <<<"$(field "$startup_out" "$1")"
  echo "$ms ms | $p25 to $p75 ms | $min ms | $max ms"
}
launcher_ms=$(med "$startup_out" zorthdm_launcher)
same_ms=$(med "$startup_out" zorth_same_controls)
blank_ms=$(med "$startup_out" zorth_blank_window.exe)
imports_ms=$(med "$startup_out" zorth_blank_window_imports)
startup_ratio=$(ratio "$launcher_ms" "$blank_ms")
same_ratio=$(ratio "$launcher_ms" "$same_ms")
emit "From CreateProcessW until WaitForInputIdle has returned and the window with the caption is visible, measured"
emit "inside Wine by a probe that starts the programs in turn ($startup_runs runs each after one unmeasured start)."
emit "\"same controls\" is the launcher's form as its start-up leaves it (same window, menu bar, manifest, the 20"
emit "controls with the same classes, styles, texts and fonts at the same places) and nothing else: no pictures,"
emit "no tooltip, no presenter. The blank window with imports imports the DLL the launcher imports beyond it"
emit "(comctl32) without using it. Wine $(wine --version 2>/dev/null | sed 's/^wine-//'), Xvfb with openbox, own"
emit "prefix (build/bench/wineprefix). Last of $startup_blocks blocks; every block below."
emit ""
emit "| program | median | quartiles | min | max | x same controls | x blank |"
emit "|---|---:|---:|---:|---:|---:|---:|"
emit "| blank Win32 window | $(cells zorth_blank_window.exe) | $(ratio "$blank_ms" "$same_ms") | 1.00x |"
emit "| blank Win32 window importing the launcher's DLLs | $(cells zorth_blank_window_imports) | $(ratio "$imports_ms" "$same_ms") | $(ratio "$imports_ms" "$blank_ms") |"
emit "| same controls | $(cells zorth_same_controls) | 1.00x | $(ratio "$same_ms" "$blank_ms") |"
emit "| zorthdm_launcher.exe | $(cells zorthdm_launcher) | $same_ratio | $startup_ratio |"
if [ -s "$steps_file" ]; then
  emit ""
  emit "Where the launcher's start-up goes: the launcher built once more with a mark at the end of each step"
  emit "(zorth_launcher_steps, started by the same probe in every block, $(wc -l <"$steps_file") starts), medians of each"
  emit "step in ms; the first step is measured from the probe's CreateProcessW. The probe's total for it"
  emit "includes, after the last step, the wait for WaitForInputIdle and the probe finding the window."
  emit ""
  emit "| step | median | min | max |"
  emit "|---|---:|---:|---:|"
  python3 - "$steps_file" >>"$table" <<'PY'
import statistics, sys
order, values = [], {}
for line in open(sys.argv[1]):
    fields = line.split()
    for name, value in zip(fields[0::2], fields[1::2]):
        if name not in values:
            order.append(name)
            values[name] = []
        values[name].append(float(value))
for name in order:
    v = values[name]
    print(f"| {name.replace('_', ' ')} | {statistics.median(v):.2f} | {min(v):.2f} | {max(v):.2f} |")
PY
  steps_ms=$(med "$startup_out" zorth_launcher_steps)
  emit "| (probe's total for the step-timing build, last block) | ${steps_ms:--} | | |"
fi
emit ""
emit "## Click to game under Wine"
emit ""
emit "From posting BM_CLICK to the Launch button (the launcher at rest, a 16 KiB config selected) to the first"
emit "instruction of the game stand-in (its entry point, no C runtime, reads the clock), against the floor: a"
emit "window with only a Launch button, clicked the same way, whose click does the same file operations directly"
emit "with Win32 calls (three 64 KiB skin copies, the pak rename, the config read, written to its .new and to"
emit "current.cfg.tmp, both flushed and moved into place) and one CreateProcessW: suspended and resumed at once"
emit "as the launcher does, and plain; and once more suspended, with the launcher's whole form (the same controls,"
emit "menu bar and fonts) as its window instead of one button. The four take turns, in a new order each round"
emit "($click_runs runs each after one unmeasured round)."
emit "Last block:"
emit ""
emit "| path | median | min | max |"
emit "|---|---:|---:|---:|"
read -r click_ms click_min click_max <<<"$(field "$click_out" click_to_game)"
read -r floor_ms floor_min floor_max <<<"$(field "$click_out" floor)"
read -r plain_ms plain_min plain_max <<<"$(field "$click_out" plain_floor)"
read -r form_ms form_min form_max <<<"$(field "$click_out" form_floor)"
read -r pair_ratio pair_min pair_max <<<"$(field "$click_out" ratio)"
click_ratio=$(ratio "$click_ms" "$(awk -v a="$floor_ms" -v b="$plain_ms" 'BEGIN { print (b != "" && b + 0 < a + 0) ? b : a }')")
emit "| floor (same file operations, one CreateProcessW, suspended and resumed) | ${floor_ms:--} ms | ${floor_min:--} ms | ${floor_max:--} ms |"
emit "| floor with a plain CreateProcessW | ${plain_ms:--} ms | ${plain_min:--} ms | ${plain_max:--} ms |"
emit "| floor with the launcher's form, suspended and resumed | ${form_ms:--} ms | ${form_min:--} ms | ${form_max:--} ms |"
emit "| Launch click to the game's first instruction | ${click_ms:--} ms | ${click_min:--} ms | ${click_max:--} ms |"
emit ""
emit "Ratio of the medians (to the faster floor) ${click_ratio}; of each launcher run to the suspended floor's run"
emit "of its round: median ${pair_ratio:--}x, from ${pair_min:--}x to ${pair_max:--}x. Launcher x the floor with its form:"
emit "$(ratio "$click_ms" "$form_ms")."
emit ""
emit "## Start-up and click to game, every block"
emit ""
emit "Medians in ms; load average when the block ended."
emit ""
emit "| block | load | launcher | same controls | blank | launcher x same | launcher x blank | same x blank | click to game | floor | click x floor | floor with the form | click x form floor |"
emit "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for row in "${block_rows[@]}"; do emit "$row"; done

# ---------------------------------------------------------------------------
stage "size and imports"
emit ""
emit "## Size and imports"
emit ""
size=$(stat -c %s "$exe")
size_ok=$([ "$size" -lt 1048576 ] && echo yes || echo no)
dlls="$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | paste -sd' ') "
dlls_ok=$(bash scripts/check-windows-imports.sh "$exe" 2>>"$log" >>"$log" && echo yes || echo "no (see build/bench/bench.log)")
kib() { awk -v b="$1" 'BEGIN { printf "%.0f KiB", b / 1024 }'; }
emit "| file | size | imported DLLs |"
emit "|---|---:|---|"
emit "| zorthdm_launcher.exe (MinSizeRel, static) | $size bytes ($(kib "$size")) | $dlls|"
i686-w64-mingw32-strip -o "$work/stripped.exe" "$exe"
stripped=$(stat -c %s "$work/stripped.exe")
if [ "$stripped" -lt "$size" ]; then
  emit ""
  emit "It holds $(kib $((size - stripped))) of symbols: $windows was configured before release builds were"
  emit "linked with -s; configure it again with cmake --fresh."
fi

# ---------------------------------------------------------------------------
# "1.23x" -> 1 when at most the limit.
within() { awk -v r="${1%x}" -v l="$2" 'BEGIN { exit !(r != "-" && r != "" && r + 0 <= l) }'; }
all_within() { local limit=$1; shift; for r in "$@"; do within "$r" "$limit" || return 1; done; }
yes_no() { if "$@"; then echo yes; else echo no; fi; }

labels=()
for entry in "${cases[@]}"; do labels+=("${entry%%:*}"); done
list_of() { local -n map=$1; local out=""; for l in "${labels[@]}"; do out+="${out:+, }$l ${map[$l]}"; done; echo "$out"; }
ratios_of() { local -n map=$1; for l in "${labels[@]}"; do echo "${map[$l]}"; done; }

small=${edit_peak["1 MiB"]}
large=${edit_peak["1 GiB"]:-${edit_peak["64 MiB"]}}
large_label=$([ -n "${edit_peak["1 GiB"]:-}" ] && echo "1 GiB" || echo "64 MiB")
flat=$(awk -v a="$small" -v b="$large" 'BEGIN { d = a - b; if (d < 0) d = -d; print (d <= 1 && b <= 8) ? "yes" : "no" }')

emit ""
emit "## Targets"
emit ""
emit "| target | measured | met |"
emit "|---|---|---|"
mapfile -t cp_ratios < <(ratios_of edit_vs_cp)
mapfile -t sed_ratios < <(ratios_of edit_vs_sed)
emit "| rewrite at most 1.5x cp | $(list_of edit_vs_cp) | $(yes_no all_within 1.5 "${cp_ratios[@]}") |"
emit "| rewrite faster than sed + mv | $(list_of edit_vs_sed) | $(yes_no all_within 0.9999 "${sed_ratios[@]}") |"
emit "| peak memory flat, a few MiB | 1 MiB: $small MiB, $large_label: $large MiB, one 64 MiB line: ${edit_peak["64 MiB, one line"]} MiB (the same line with S2 and no S0, held whole: ${held_peak:--} MiB) | $flat |"
emit "| listing not slower than find | $(ratio "$list_s" "$find_s") | $(yes_no within "$(ratio "$list_s" "$find_s")" 1.0) |"
emit "| start-up within 1.2x of a blank window | $startup_ratio | $(yes_no within "$startup_ratio" 1.2) |"
emit "| start-up within 1.15x of the same controls | ${startup_ratios[*]} (each block) | $(yes_no all_within 1.15 "${startup_ratios[@]}") |"
emit "| click to game within 1.2x of its floor | ${click_ratios[*]} (each block) | $(yes_no all_within 1.2 "${click_ratios[@]}") |"
emit "| .exe under 1 MiB | $size bytes | $size_ok |"
emit "| imports only what Windows 7 has (platform/win32/imports.txt) | $dlls| $dlls_ok |"
emit ""
emit "Single times wander with the machine's load; compare ratios taken in one run rather than times from"
emit "different runs."

cp "$table" "$native/results.md"
cat "$table"
