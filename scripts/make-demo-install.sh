#!/usr/bin/env bash
# Fills a folder with a small Velt install for the launcher: three configs
# with character lines, the nine character skins, the demo mod pak, the help
# page, the stand-in game program and server script, and the launcher itself.
#
#   scripts/make-demo-install.sh FOLDER [BUILD_DIR]
#
# BUILD_DIR is the Windows build (default build/windows). A folder this script
# made before is emptied first; any other existing folder is refused.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
install=${1:?usage: make-demo-install.sh FOLDER [BUILD_DIR]}
build=${2:-$root/build/windows}
marker=.zorth-demo-install

for program in "$build/app/zorthdm_launcher.exe" "$build/e2e/zorthdm.exe"; do
  [ -f "$program" ] || { echo "missing $program: build the windows preset first" >&2; exit 1; }
done

if [ -e "$install" ]; then
  if [ ! -f "$install/$marker" ]; then
    echo "$install exists and was not made by this script; not touching it" >&2
    exit 1
  fi
  rm -rf -- "$install"
fi
mkdir -p "$install/data/skins"
touch "$install/$marker"

# Config and script text as the game keeps it: CR LF line ends.
crlf() { printf '%s\r\n' "$@"; }

crlf '// Velt v1.2.2 deathmatch' 'set fraglimit "30"' 'set character "0"' 'set timelimit "20"' \
  'map velt_dm1' >"$install/data/dm.cfg"
crlf '// Velt v1.2.2 capture the flag' 'set capturelimit "8"' 'set character "0" // chosen by the launcher' \
  'map velt_ctf2' >"$install/data/ctf.cfg"
crlf '// Velt v1.2.2 duel' 'set fraglimit "15"' '  set character "0"' 'set timelimit "10"' \
  'map velt_arena' >"$install/data/duel.cfg"

for character in arlen selka gorrim; do
  echo "m_handh skin of $character" >"$install/data/skins/m_handh_$character.tga"
  echo "w_sclaw skin of $character" >"$install/data/skins/w_sclaw_$character.wal"
  echo "w_glove skin of $character" >"$install/data/skins/w_glove_$character.wal"
done
echo "Tavrix demo mod" >"$install/data/pak5.pak"

cat >"$install/readme.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Velt v1.2.2</title></head>
<body>
<h1>Velt v1.2.2</h1>
<p>This is a demo installation made for the launcher. Choose a character, pick a
config, and press Launch to start the stand-in game program, which shows the
command line it received.</p>
</body></html>
EOF

cp "$build/app/zorthdm_launcher.exe" "$build/e2e/zorthdm.exe" "$install/"
cp "$root/e2e/standins/server_restart_manager.bat" "$install/"
