#!/usr/bin/env bash
# Builds the Debian package tamrix_<version>_amd64.deb (CPack, dependencies
# from the binaries, Debian's hardening flags) in a release tree and checks
# it with lintian, desktop-file-validate and appstreamcli. The package ends up in the repository's top folder.
#   TAMRIX_PACKAGE_BUILD_DIR   build folder (default build-package)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages

BUILD=${TAMRIX_PACKAGE_BUILD_DIR:-$ROOT/build-package}
# Debian's build flags with all hardening features (TAMRIX_HARDENING).
build_tree "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTAMRIX_TESTS=OFF -DTAMRIX_BENCH=OFF -DTAMRIX_HARDENING=ON
rm -f "$BUILD"/tamrix_*_amd64.deb
(cd "$BUILD" && cpack -G DEB)
deb=$(find "$BUILD" -maxdepth 1 -name 'tamrix_*_amd64.deb' | head -n 1)
[ -n "$deb" ] || { echo "package.sh: no package was made" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
desktop-file-validate "$scratch/usr/share/applications/tamrix.desktop"
appstreamcli validate --pedantic --no-net "$scratch"/usr/share/metainfo/*.metainfo.xml
"$scratch/usr/bin/tamrixctl" version
# Errors fail the build; warnings and, with -I --pedantic, the remarks are
# shown. A hardening tag fails it too: every program takes Debian's flags.
lintian -I --pedantic --fail-on error --no-tag-display-limit "$deb" | tee "$scratch/lintian.txt"
if grep -E '^[EWIP]: .*hardening-' "$scratch/lintian.txt"; then
  echo "package.sh: lintian finds programs without Debian's hardening" >&2
  exit 1
fi

cp "$deb" "$ROOT/"
echo "package.sh: $ROOT/$(basename "$deb")"
echo "install it with: sudo apt install ./$(basename "$deb")"
