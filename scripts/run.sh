#!/usr/bin/env bash
# Installs what is needed, builds Tamrix and starts it together with the
# simulated printer. The simulator runs in the background and is stopped when
# the application exits. Without a display, the application runs on a virtual
# X server and saves a picture of its main window instead.
# Extra arguments are passed to tamrix (see `tamrix --help`).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages

BUILD=${TAMRIX_BUILD_DIR:-$ROOT/build}
# A unity build, as the test command makes: the first start takes no longer
# than the tests.
build_tree "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON -DTAMRIX_TESTS=OFF

# The program's folders (CONFIG, DATA, TMP, ...) live below this base folder.
export TAMRIX_HOME=${TAMRIX_HOME:-$BUILD/tamrix-home}
mkdir -p "$TAMRIX_HOME"

SIM_OUT="$BUILD/tamrix-printer-sim.out"
SIM_ERR="$BUILD/tamrix-printer-sim.err"
"$BUILD/tamrix-printer-sim" </dev/null >"$SIM_OUT" 2>"$SIM_ERR" &
SIM_PID=$!
stop_simulator() {
  kill "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
}
trap stop_simulator EXIT

for _ in $(seq 100); do
  [ -s "$SIM_OUT" ] && break
  kill -0 "$SIM_PID" 2>/dev/null || { cat "$SIM_ERR" >&2; echo "the simulated printer did not start" >&2; exit 1; }
  sleep 0.1
done
echo "simulated printer on $(head -n 1 "$SIM_OUT")"

status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$BUILD/tamrix" "$@" || status=$?
else
  SHOT="$BUILD/tamrix-mainwindow.png"
  echo "no display: starting tamrix on a virtual X server; its main window goes to $SHOT"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/tamrix" --screenshot "$SHOT" "$@" || status=$?
fi
exit "$status"
