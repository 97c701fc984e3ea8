#!/usr/bin/env bash
# Test: the bash completion of tamrixctl ($2, the packaged script) run in bash
# against the table of the tamrixctl at $1: every verb and sub-verb, every
# option of a verb and nothing else, the fixed values of options and
# operands, and every option offered is taken by its verb. It runs once with
# bash-completion's helpers (when installed) and once without.
set -euo pipefail
ctl=$1
script=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
ln -s "$(readlink -f "$ctl")" "$scratch/bin/tamrixctl"
export PATH="$scratch/bin:$PATH" QT_QPA_PLATFORM=offscreen TAMRIX_HOME="$scratch/home"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The table: "SCOPE<TAB>OPTION<TAB>KIND<TAB>VALUES".
table=$(tamrixctl __table)
scopes=$(cut -f1 <<<"$table" | sort -u)

# complete WORDS... : the completions of the last word, one a line, sorted,
# with the shell's backslashes removed.
complete_words() {
  local -a words=(tamrixctl "$@")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE="${words[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _tamrixctl
  local w
  for w in "${COMPREPLY[@]}"; do printf '%s\n' "${w//\\/}"; done | sort -u
}

check() {
  local what=$1 got=$2 expected=$3
  if [[ "$got" != "$expected" ]]; then
    fail "$what"
    diff <(echo "$expected") <(echo "$got") | sed 's/^/    /' || true
  fi
}

run_checks() {
  # shellcheck disable=SC1090
  source "$script"
  local verbs
  verbs=$( (cut -d' ' -f1 <<<"$scopes"; echo help) | sort -u)
  check "verbs" "$(complete_words "")" "$verbs"
  local scope
  while IFS= read -r scope; do
    read -r -a words <<<"$scope"
    if [[ ${#words[@]} -eq 2 ]]; then
      # The sub-verbs after their verb.
      check "sub-verbs of ${words[0]}" "$(complete_words "${words[0]}" "")" \
        "$(grep "^${words[0]} " <<<"$scopes" | cut -d' ' -f2 | sort -u)"
    fi
    # Exactly the verb's options (and --help), besides operands that look like options.
    local expected
    expected=$( (awk -F'\t' -v s="$scope" '$1 == s && $2 != "(operands)" { print $2 }' <<<"$table"; echo --help
                 awk -F'\t' -v s="$scope" '$1 == s && $2 == "(operands)" { n = split($4, v, " "); for (i = 1; i <= n; i++) if (v[i] ~ /^-/) print v[i] }' <<<"$table"
               ) | grep '^-' | sort -u)
    check "options of $scope" "$(complete_words "${words[@]}" -)" "$expected"
    # Fixed values of options and operands.
    while IFS=$'\t' read -r _ option kind values; do
      [[ -n $values ]] || continue
      if [[ $option == "(operands)" ]]; then
        check "operands of $scope" "$(complete_words "${words[@]}" "")" "$(tr ' ' '\n' <<<"$values" | sort -u)"
      else
        check "values of $scope $option" "$(complete_words "${words[@]}" "$option" "")" "$(tr ' ' '\n' <<<"$values" | sort -u)"
      fi
    done < <(awk -F'\t' -v s="$scope" '$1 == s' <<<"$table")
  done <<<"$scopes"
  # Values of the set verb that the shell would take as redirections come quoted.
  local raw
  raw=$(COMP_WORDS=(tamrixctl set direction ""); COMP_CWORD=3; COMP_LINE="tamrixctl set direction "; COMP_POINT=${#COMP_LINE}; COMPREPLY=(); _tamrixctl; printf '%s\n' "${COMPREPLY[@]}" | sort)
  check "quoted directions" "$raw" "$(printf '%s\n' '--\>' '\<--' '\<-\>' | sort)"
}

# Every option offered is taken by its verb: no "unknown option".
while IFS=$'\t' read -r scope option kind values; do
  [[ $option == "(operands)" ]] && continue
  read -r -a words <<<"$scope"
  args=("${words[@]}" "$option")
  [[ $kind != flag ]] && args+=("${values%% *}")
  [[ $kind != flag && -z $values ]] && args[-1]=1
  if tamrixctl "${args[@]}" --help >/dev/null 2>"$scratch/err"; then :; fi
  if grep -q "unknown option" "$scratch/err"; then fail "$scope refuses its own $option"; fi
done <<<"$table"

( failures=0; run_checks; exit $failures ) || failures=$((failures + $?))
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  # shellcheck disable=SC1091
  ( failures=0; source /usr/share/bash-completion/bash_completion; run_checks; exit $failures ) || failures=$((failures + $?))
fi
if [[ $failures -ne 0 ]]; then
  echo "$failures failures"
  exit 1
fi
echo "completion test passed: $(wc -l <<<"$scopes") verbs and sub-verbs"
