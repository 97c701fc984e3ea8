# Shared by run.sh and test.sh: installs the packages and builds a tree.
# shellcheck shell=bash
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ensure_packages() {
  if [ "$(id -u)" -eq 0 ]; then
    bash "$ROOT/scripts/install-deps.sh"
  elif ! bash "$ROOT/scripts/install-deps.sh" --check >/dev/null 2>&1; then
    echo "Some packages are missing; installing them with sudo." >&2
    sudo bash "$ROOT/scripts/install-deps.sh"
  fi
}

# build_tree DIR [cmake options...]: configures and builds everything.
build_tree() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$(nproc)"
}

# build_target DIR TARGET [cmake options...]: configures, builds one target.
build_target() {
  local dir=$1 target=$2; shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$(nproc)" --target "$target"
}
