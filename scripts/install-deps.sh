#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only missing packages are installed; running it twice is harmless.
# Usage: install-deps.sh [PACKAGE ...]: further packages that one script needs besides these
# (scripts/fuzz.sh and scripts/sanitize.sh pass clang and its sanitizer runtime).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools libgl-dev
  qt6-pdf-dev qt6-image-formats-plugins
  cups-daemon cups-client printer-driver-cups-pdf
  libsqlite3-dev sqlite3 libssl-dev
  libzip-dev zip unzip python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-wqy-microhei
  clang-format
  libreoffice-writer-nogui poppler-utils
  libxlsxwriter-dev libfreexl-dev python3-openpyxl libreoffice-calc-nogui
  libcurl4-openssl-dev curl vsftpd libsane-dev libsane1
  mdbtools-dev mdbtools qt6-translations-l10n
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
