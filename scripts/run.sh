#!/usr/bin/env bash
# Installs what is needed, builds Tamrix and shows it working.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages

BUILD=${TAMRIX_BUILD_DIR:-$ROOT/build}
build_tree "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIX_TESTS=OFF

"$BUILD/tamrixctl" --help
