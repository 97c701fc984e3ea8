#!/usr/bin/env bash
# Makes the Debian package from a built tree (quickly: gzip, into a scratch
# folder), unpacks it with dpkg-deb -x and checks what a user gets: the three
# programs in usr/bin, the language files and the manuals where the program
# looks for them, the desktop entry, icons, manual pages and completion, and
# nothing outside usr/bin and usr/share. The unpacked tamrixctl must run.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip > "$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log"; exit 1; }
deb=$(find "$scratch/out" -maxdepth 1 -name 'tamrix_*_amd64.deb' | head -n 1)
[ -n "$deb" ] || { echo "no package was made"; cat "$scratch/cpack.log"; exit 1; }
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root

fail=0
for f in usr/bin/tamrix usr/bin/tamrixctl usr/bin/tamrix-printer-sim \
         usr/share/tamrix/LANGUAGE/Deutsch.lng usr/share/tamrix/LANGUAGE/English.lng \
         usr/share/tamrix/LANGUAGE/Francais.lng \
         usr/share/tamrix/HELP/Benutzerhandbuch.pdf usr/share/tamrix/HELP/User_Manual.pdf \
         usr/share/tamrix/HELP/Manuel_utilisateur.pdf \
         usr/share/applications/tamrix.desktop usr/share/icons/hicolor/scalable/apps/tamrix.svg \
         usr/share/icons/hicolor/48x48/apps/tamrix.png usr/share/man/man1/tamrixctl.1.gz \
         usr/share/man/man1/tamrix-printer-sim.1.gz usr/share/bash-completion/completions/tamrixctl \
         usr/share/doc/tamrix/copyright; do
    [ -f "$root/$f" ] || { echo "missing in the package: $f"; fail=1; }
done
stray=$(cd "$root" && find . -mindepth 2 -maxdepth 2 ! -path ./usr/bin ! -path ./usr/share)
[ -z "$stray" ] || { echo "outside usr/bin and usr/share: $stray"; fail=1; }

out=$("$root/usr/bin/tamrixctl" version) || { echo "the unpacked tamrixctl version failed"; fail=1; }
echo "$out" | grep -q '^tamrixctl [0-9]' || { echo "unexpected output of tamrixctl version: $out"; fail=1; }
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$root/usr/share/applications/tamrix.desktop" || fail=1
fi
exit $fail
