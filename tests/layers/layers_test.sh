#!/usr/bin/env bash
# The areas' order holds in the sources: a headless file of an area includes
# no header of an area above it and no window header; the windows of an area
# include no other area's windows but the main window shell (app/widgets/);
# the shared window pieces (src/widgets/) include no area's windows. The
# linker finds most such includes too, but not those of inline code.
#   layers_test.sh SOURCE_DIR AREA...   (the areas lowest first)
set -uo pipefail
root=$1
shift
areas=("$@")

rank() {
    local i
    for i in "${!areas[@]}"; do
        [ "${areas[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

fail=0
complain() {
    echo "$1 includes $2"
    fail=1
}

# Prints the project includes of a file, one "folder/rest" a line.
includes() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

for area in "${areas[@]}"; do
    own=$(rank "$area")
    for file in "$root/src/$area"/*.h "$root/src/$area"/*.cpp; do
        [ -f "$file" ] || continue
        while read -r inc; do
            top=${inc%%/*}
            rest=${inc#*/}
            [ "$top" = "$inc" ] && continue
            if [ "$top" = widgets ] || [ "${rest%%/*}" = widgets ]; then
                complain "${file#"$root"/}" "$inc (a window header)"
            elif [ "$(rank "$top")" -gt "$own" ]; then
                complain "${file#"$root"/}" "$inc (an area above $area)"
            fi
        done < <(includes "$file")
    done
    for file in "$root/src/$area/widgets"/*.h "$root/src/$area/widgets"/*.cpp; do
        [ -f "$file" ] || continue
        while read -r inc; do
            top=${inc%%/*}
            rest=${inc#*/}
            if [ "${rest%%/*}" = widgets ] && [ "$top" != "$area" ] && [ "$top" != app ]; then
                complain "${file#"$root"/}" "$inc (the windows of another area)"
            fi
        done < <(includes "$file")
    done
done
for file in "$root/src/widgets"/*.h "$root/src/widgets"/*.cpp; do
    [ -f "$file" ] || continue
    while read -r inc; do
        rest=${inc#*/}
        [ "${rest%%/*}" = widgets ] && complain "${file#"$root"/}" "$inc (the windows of an area)"
    done < <(includes "$file")
done
exit $fail
