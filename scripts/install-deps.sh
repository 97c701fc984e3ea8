#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Tamrix needs.
# Safe to run again: packages that are already present are left as they are.
# --check only reports whether anything is missing (exit 1 if so).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev
  libgl-dev
  libzip-dev libarchive-dev libcurl4-openssl-dev libssl-dev
  qt6-translations-l10n
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  fonts-liberation2 fontconfig
  xvfb xauth
  7zip
  python3-pyftpdlib ser2net
  lintian desktop-file-utils appstream shared-mime-info libglib2.0-bin
  poppler-utils
  man-db groff-base bash-completion
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps.sh: all packages present"
  exit 0
fi
if [ "${1:-}" = "--check" ]; then
  echo "install-deps.sh: missing ${missing[*]}"
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: installing packages needs root; run: sudo bash $0" >&2
  exit 1
fi

echo "install-deps.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
