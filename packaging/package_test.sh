#!/usr/bin/env bash
# Test: the build tree given as $1 makes a Debian package; unpacked into a
# scratch folder, its tamrixctl runs and reports the version, and its
# desktop entry validates. Exit 77 (skipped) without dpkg-deb.
set -euo pipefail
build=$1
command -v dpkg-deb >/dev/null && command -v cpack >/dev/null || { echo "dpkg-deb or cpack missing"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(find "$scratch/out" -maxdepth 1 -name 'tamrix_*_amd64.deb' | head -n 1)
[ -n "$deb" ] || { echo "no package made"; ls -la "$scratch/out"; exit 1; }
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends):'
dpkg-deb -x "$deb" "$scratch/root"

for path in usr/bin/tamrix usr/bin/tamrixctl usr/bin/tamrix-printer-sim \
            usr/share/applications/tamrix.desktop usr/share/icons/hicolor/scalable/apps/tamrix.svg \
            usr/share/icons/hicolor/48x48/apps/tamrix.png usr/share/man/man1/tamrixctl.1.gz \
            usr/share/man/man1/tamrix-printer-sim.1.gz usr/share/bash-completion/completions/tamrixctl \
            usr/share/doc/tamrix/copyright; do
  [ -e "$scratch/root/$path" ] || { echo "missing in the package: $path"; exit 1; }
done

version=$(QT_QPA_PLATFORM=offscreen TAMRIX_HOME="$scratch/home" "$scratch/root/usr/bin/tamrixctl" version)
echo "$version"
grep -q . <<<"$version" || { echo "tamrixctl version printed nothing"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$scratch/root/usr/share/applications/tamrix.desktop"
fi
echo "package test passed: $(basename "$deb")"
