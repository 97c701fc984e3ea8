#!/usr/bin/env bash
# Test: the manual pages made as the package makes them (packaging/
# manpage.cmake) render with man -l at 80 columns without a warning and
# without a line wider than that, carry the real version, no build path and
# the sections a reader looks for.
#   manpage_test.sh SOURCE_DIR VERSION PROGRAM...
set -euo pipefail
source_dir=$1
version=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen TAMRIX_HOME="$scratch/home"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$@"; do
  name=$(basename "$program")
  head="$source_dir/packaging/man/$name.head"
  [[ -f $head ]] || head=""
  cmake -DPROGRAM="$program" -DHEAD="$head" -DOUT="$scratch/$name.1.gz" -DVERSION="$version" \
        -P "$source_dir/packaging/manpage.cmake"
  MANWIDTH=80 man --warnings -E UTF-8 -l "$scratch/$name.1.gz" >"$scratch/$name.txt" 2>"$scratch/$name.err" \
    || fail "$name: man failed"
  [[ -s $scratch/$name.err ]] && { fail "$name: warnings"; sed 's/^/    /' "$scratch/$name.err"; }
  wide=$(awk 'length($0) > 80' "$scratch/$name.txt")
  [[ -n $wide ]] && { fail "$name: lines wider than 80 columns"; echo "$wide" | head -5 | sed 's/^/    /'; }
  grep -q "Tamrix $version" "$scratch/$name.txt" || fail "$name: no version $version in the footer"
  grep -q "@" "$scratch/$name.txt" && { fail "$name: a placeholder is left"; grep "@" "$scratch/$name.txt" | head -3; }
  grep -qF "$(dirname "$program")" "$scratch/$name.txt" && fail "$name: names the build folder"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES "SEE ALSO"; do
    grep -q "^$section" "$scratch/$name.txt" || fail "$name: no section $section"
  done
  case $name in
    tamrixctl|tamrix)
      for variable in TAMRIX_HOME TAMRIX_SERIAL_PORTS TAMRIX_PORT_REGISTRY TAMRIX_ARCHIVE_PASSWORD; do
        grep -q "$variable" "$scratch/$name.txt" || fail "$name: $variable not explained"
      done
      grep -q "dialout" "$scratch/$name.txt" || fail "$name: the group dialout is not named"
      grep -q "SET-UP" "$scratch/$name.txt" || fail "$name: no set-up section"
      grep -q "~/.local/share/Tamrix" "$scratch/$name.txt" || fail "$name: the installed default folder is missing"
      ;;
  esac
  if [[ $name == tamrixctl ]]; then
    # Every verb has its subsection.
    for verb in $(tamrixctl_verbs=$("$program" __table | cut -f1 | sort -u); echo "$tamrixctl_verbs" | tr ' ' '\n' | sort -u); do
      grep -q "^   $verb\$\|^   [a-z]* $verb\$" "$scratch/$name.txt" || fail "$name: no subsection for $verb"
    done
  fi
done
if [[ $failures -ne 0 ]]; then
  echo "$failures failures"
  exit 1
fi
echo "manual page test passed: $*"
