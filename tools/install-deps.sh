#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the content tools need.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format-14 clang-tidy-14
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libglm-dev libstb-dev zlib1g-dev libimgui-dev libbullet-dev libopenal-dev
  nlohmann-json3-dev libcli11-dev libspdlog-dev libfmt-dev
  fonts-bebas-neue fonts-inter fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri libegl-mesa0
  libvorbis-dev
  sox libsox-fmt-all espeak-ng vorbis-tools python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
