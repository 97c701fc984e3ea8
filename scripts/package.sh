#!/usr/bin/env bash
# Builds the Debian package tamrix_<version>_amd64.deb (CPack, dependencies
# from the binaries) in a release tree and checks it with lintian and
# desktop-file-validate. The package ends up in the repository's top folder.
#   TAMRIX_PACKAGE_BUILD_DIR   build folder (default build-package)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages

BUILD=${TAMRIX_PACKAGE_BUILD_DIR:-$ROOT/build-package}
build_tree "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTAMRIX_TESTS=OFF -DTAMRIX_BENCH=OFF
rm -f "$BUILD"/tamrix_*_amd64.deb
(cd "$BUILD" && cpack -G DEB)
deb=$(find "$BUILD" -maxdepth 1 -name 'tamrix_*_amd64.deb' | head -n 1)
[ -n "$deb" ] || { echo "package.sh: no package was made" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
desktop-file-validate "$scratch/usr/share/applications/tamrix.desktop"
"$scratch/usr/bin/tamrixctl" version
# Errors fail the build; warnings are shown.
lintian --fail-on error --no-tag-display-limit "$deb"

cp "$deb" "$ROOT/"
echo "package.sh: $ROOT/$(basename "$deb")"
echo "install it with: sudo apt install ./$(basename "$deb")"
