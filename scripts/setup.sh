#!/usr/bin/env bash
# Installs every Debian package Zemtrio needs to build, run and test. Idempotent; needs root (or sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  g++ clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev ffmpeg
  libfluidsynth-dev fluid-soundfont-gm fluidsynth time
  libjack-jackd2-dev jackd2 libpipewire-0.3-dev pipewire pipewire-bin pipewire-jack
  python3 python3-mido
  planetblupi-music-midi openttd-openmsx
  qt6-base-dev qt6-declarative-dev libgl-dev qt6-qpa-plugins fonts-dejavu-core
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtquick-templates qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  librsvg2-bin desktop-file-utils appstream dpkg-dev binutils file
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The theory oracle's tonal, exactly as package-lock.json pins it (the test theory_oracle skips without it); again
# only when the lock changed since the last install.
oracle="$(cd "$(dirname "$0")" && pwd)/oracle"
if command -v npm >/dev/null && ! cmp -s "$oracle/package-lock.json" "$oracle/node_modules/.installed-lock.json"; then
  npm ci --prefix "$oracle" --no-audit --no-fund --loglevel=error
  cp "$oracle/package-lock.json" "$oracle/node_modules/.installed-lock.json"
fi
