#!/usr/bin/env bash
# Installs what a fresh machine lacks to build and test the client.
set -euo pipefail
need=()
for pkg in cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libc-ares-dev clang libclang-rt-14-dev libc-bin microsocks \
    pkg-config libsdl2-mixer-dev espeak-ng libgif-dev libfreetype-dev librsvg2-dev libcairo2-dev kdegames-card-data-kf5 imagemagick \
    libsdl2-ttf-dev libx11-xcb-dev libxcb-shm0-dev fonts-wqy-microhei xvfb xauth xdotool x11-utils openbox \
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
    libwebkit2gtk-4.1-dev libasound2-dev python3; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
