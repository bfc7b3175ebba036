#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillane need, when missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-image-formats-plugins libqt6sql6-sqlite libqt6svg6
  qt6-l10n-tools qt6-tools-dev libgl-dev
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libjxr-dev libjxr-tools libgif-dev libimagequant-dev
  libavif-dev libheif-dev libjxl-dev libexiv2-dev libraw-dev libtiff-dev libspng-dev libdeflate-dev libisal-dev zlib1g-dev
  webp libavif-bin libheif-examples libjxl-tools libraw-bin exiv2 libimage-exiftool-perl
  xvfb xauth openbox fonts-dejavu-core
  gdk-pixbuf-tests checkit-tiff
  libcups2-dev cups-daemon cups-client printer-driver-cups-pdf poppler-utils
  desktop-file-utils appstream
  imagemagick x11-utils sqlite3 libjpeg-turbo-progs
  clang libclang-rt-14-dev iproute2 util-linux python3
  libssl-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 \
    "${missing[@]}"
fi
