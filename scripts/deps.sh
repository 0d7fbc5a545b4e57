#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tovra10 needs,
# only those that are missing; uses sudo when not run as root.
set -euo pipefail
PKGS=(g++ cmake ninja-build pkg-config
      qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools
      libasound2-dev libcups2-dev fonts-liberation libgtest-dev libgmock-dev poppler-utils xvfb
      qt6-translations-l10n ccache mold desktop-file-utils openbox libxcb1-dev x11-utils)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
