#!/usr/bin/env bash
# Test: the build tree given as $1 makes a Debian package (quickly: gzip, into
# a scratch folder); unpacked with dpkg-deb -x it holds what a user gets:
#  - the three programs in usr/bin, the language files and the manuals where
#    the program looks for them, the desktop entry, icons, manual pages,
#    completion, copyright, the simulator's description, the file types and
#    the AppStream description, and nothing outside usr/bin and usr/share;
#  - the unpacked tamrixctl runs and gives the package's version;
#  - the desktop entry and the AppStream description validate (the latter
#    with appstreamcli --pedantic), and the desktop names the Tamrix types
#    of files by their names and, where the format allows, their content;
#  - every program is built with Debian's hardening (PIE, RELRO, BIND_NOW,
#    stack protector, _FORTIFY_SOURCE), when the tree was configured with
#    TAMRIX_HARDENING (_FORTIFY_SOURCE not in an AddressSanitizer tree).
# Exit 77 (skipped) without dpkg-deb or cpack.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
command -v dpkg-deb >/dev/null && command -v cpack >/dev/null || { echo "dpkg-deb or cpack missing"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip > "$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log"; exit 1; }
deb=$(find "$scratch/out" -maxdepth 1 -name 'tamrix_*_amd64.deb' | head -n 1)
[ -n "$deb" ] || { echo "no package was made"; cat "$scratch/cpack.log"; exit 1; }
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends|Recommends):'
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
metainfo=usr/share/metainfo/example.verlano.tamrix.metainfo.xml

fail=0
for f in usr/bin/tamrix usr/bin/tamrixctl usr/bin/tamrix-printer-sim \
         usr/share/tamrix/LANGUAGE/Deutsch.lng usr/share/tamrix/LANGUAGE/English.lng \
         usr/share/tamrix/LANGUAGE/Francais.lng \
         usr/share/tamrix/HELP/Benutzerhandbuch.pdf usr/share/tamrix/HELP/User_Manual.pdf \
         usr/share/tamrix/HELP/Manuel_utilisateur.pdf \
         usr/share/applications/tamrix.desktop usr/share/icons/hicolor/scalable/apps/tamrix.svg \
         usr/share/icons/hicolor/48x48/apps/tamrix.png usr/share/man/man1/tamrixctl.1.gz \
         usr/share/man/man1/tamrix-printer-sim.1.gz usr/share/bash-completion/completions/tamrixctl \
         usr/share/doc/tamrix/copyright usr/share/doc/tamrix/changelog.gz \
         usr/share/doc/tamrix/tamrix-printer-sim.md.gz usr/share/mime/packages/tamrix.xml "$metainfo" \
         usr/share/lintian/overrides/tamrix; do
    [ -f "$root/$f" ] || { echo "missing in the package: $f"; fail=1; }
done
stray=$(cd "$root" && find . -mindepth 2 -maxdepth 2 ! -path ./usr/bin ! -path ./usr/share)
[ -z "$stray" ] || { echo "outside usr/bin and usr/share: $stray"; fail=1; }
[ "$fail" = 0 ] || exit 1

# One version everywhere: the package, tamrixctl, the AppStream release.
package_version=$(dpkg-deb --field "$deb" Version)
out=$(ASAN_OPTIONS=detect_leaks=0 "$root/usr/bin/tamrixctl" version) || { echo "the unpacked tamrixctl version failed"; fail=1; }
echo "$out"
grep -qx "tamrixctl $package_version" <<<"$out" || { echo "tamrixctl version does not say $package_version: $out"; fail=1; }
grep -q "<release version=\"$package_version\" date=\"[0-9-]*\"" "$root/$metainfo" \
    || { echo "the AppStream description has no release $package_version"; fail=1; }
dpkg-deb --field "$deb" Recommends | grep -qw xdg-utils || { echo "the package does not recommend xdg-utils"; fail=1; }

if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$root/usr/share/applications/tamrix.desktop" || fail=1
else
    echo "desktop entry not validated: no desktop-file-validate"
fi
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --pedantic --no-net "$root/$metainfo" || fail=1
else
    echo "AppStream description not validated: no appstreamcli"
fi

# The file types as the desktop sees them: the shared MIME database built
# from the package's file alone, asked through GIO by name and by content.
if command -v update-mime-database > /dev/null && command -v gio > /dev/null; then
    XDG_DATA_DIRS="$root/usr/share" update-mime-database "$root/usr/share/mime"
    files=$scratch/files
    mkdir -p "$files"
    printf 'Tamrix-PrintText-GroupFile-Version: V01.00\r\nFILE_PATH_01: g_01.tmx\r\n' > "$files/group-without-extension"
    cp "$root/usr/share/tamrix/LANGUAGE/English.lng" "$files/language-without-extension"
    for ext in tmg tmx tmo ztmg lng; do printf 'x' > "$files/x.$ext"; done
    check_type() { # FILE TYPE
        local got
        got=$(GIO_USE_VFS=local XDG_DATA_HOME="$scratch/no-home" XDG_DATA_DIRS="$root/usr/share:/usr/share" \
              gio info -a standard::content-type "$files/$1" | sed -n 's/^ *standard::content-type: //p')
        [ "$got" = "$2" ] || { echo "$1: the desktop says $got, not $2"; fail=1; }
    }
    check_type x.tmg application/x-tamrix-group
    check_type x.tmx application/x-tamrix-print-text
    check_type x.tmo application/x-tamrix-old-print-text
    check_type x.ztmg application/x-tamrix-group-archive
    check_type x.lng text/x-tamrix-language
    check_type group-without-extension application/x-tamrix-group
    check_type language-without-extension text/x-tamrix-language
else
    echo "file types not checked: no update-mime-database or gio"
fi

# Debian's hardening, read from each program's ELF headers and symbols.
# _FORTIFY_SOURCE is checked as the flag of every compilation (not in an
# AddressSanitizer tree): whether a program then holds checked calls depends
# on whether it calls libc with buffers of known sizes (tamrixctl does not).
cache=$build/CMakeCache.txt
if grep -q '^TAMRIX_HARDENING:BOOL=ON' "$cache"; then
    fortify=no
    if ! grep -q '^TAMRIX_ASAN:BOOL=ON' "$cache"; then
        fortify=yes
        if grep '"command"' "$build/compile_commands.json" | grep -v -- '-D_FORTIFY_SOURCE=2' | grep -q .; then
            echo "a compilation without -D_FORTIFY_SOURCE=2"; fail=1
        fi
    fi
    for program in "$root"/usr/bin/*; do
        name=$(basename "$program")
        header=$(readelf -hW "$program")
        dynamic=$(readelf -dW "$program")
        symbols=$(readelf --dyn-syms -W "$program")
        grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || { echo "$name: not PIE"; fail=1; }
        readelf -lW "$program" | grep -q GNU_RELRO || { echo "$name: no RELRO"; fail=1; }
        grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || { echo "$name: not BIND_NOW"; fail=1; }
        grep -q '__stack_chk_fail' <<<"$symbols" || { echo "$name: no stack protector"; fail=1; }
    done
    echo "hardening checked (_FORTIFY_SOURCE: $fortify)"
else
    echo "hardening not checked: the tree was configured without TAMRIX_HARDENING"
fi
[ "$fail" = 0 ] && echo "package test passed: $(basename "$deb")"
exit $fail
