#!/usr/bin/env bash
# Takes the pictures of the AppStream description (packaging/screenshots/)
# from the program itself: a sample group made with tamrixctl, opened by
# tamrix on a virtual X server, saved by its --screenshot option.
#   scripts/screenshots.sh [BUILD_DIR]   (default build/, as run.sh makes it)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=$ROOT/packaging/screenshots
for program in tamrix tamrixctl; do
  [ -x "$BUILD/$program" ] || { echo "screenshots.sh: no $BUILD/$program; build first (scripts/run.sh)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/group" "$scratch/home" "$scratch/lock" "$OUT"

cat > "$scratch/eggs.json" <<'JSON'
{"parameters": {"copies": 1, "lead": 5, "printLength": 30, "gap": 10, "trail": 3, "orientation": 0},
 "objects": [{"kind": 1000, "left": 3, "top": 4, "text": "Hof Sonnenberg", "font": {"face": "Arial", "size": 16, "style": 2}},
             {"kind": 3000, "left": 240, "top": 14, "format": 1, "changeMode": 1, "offset": 28,
              "font": {"face": "Arial", "size": 14}}]}
JSON
cat > "$scratch/code.json" <<'JSON'
{"parameters": {"copies": 2, "lead": 5, "printLength": 20, "gap": 8, "trail": 3, "orientation": 0},
 "objects": [{"kind": 1000, "left": 3, "top": 6, "text": "0-DE-1234567", "font": {"face": "Arial", "size": 18}}]}
JSON
ctl=$BUILD/tamrixctl
(cd "$scratch/group" && "$ctl" new Eier.tmg > /dev/null)
"$ctl" compose "$scratch/eggs.json" -o "$scratch/group/Eier_01.tmx" --force > /dev/null
"$ctl" compose "$scratch/code.json" -o "$scratch/group/Eier_02.tmx" --force > /dev/null

TAMRIX_HOME=$scratch/home TAMRIX_LOCK_DIR=$scratch/lock XDG_RUNTIME_DIR=$scratch/lock \
  xvfb-run -a "$BUILD/tamrix" --screenshot "$OUT/group.png" "$scratch/group/Eier_01.tmx" 2> /dev/null
echo "screenshots.sh: $OUT/group.png"
