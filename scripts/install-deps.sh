#!/usr/bin/env bash
# Installs the Debian packages the project needs; installs only what is missing.
set -euo pipefail
packages=(
  # building, the tests and `make play`
  cmake ninja-build g++ pkg-config make
  libsdl2-dev libepoxy-dev libglm-dev librecast-dev libopenal-dev
  nlohmann-json3-dev libstb-dev libtinygltf-dev fonts-dejavu-core fonts-nanum libcli11-dev libfmt-dev
  libgtest-dev libgmock-dev python3
  xvfb xauth libgl1-mesa-dri libegl1 libgl1 xdotool
  # optional: the build and the tests go on without them (README, "Optional packages")
  libbenchmark-dev valgrind
  clang-14 libfuzzer-14-dev python3-matplotlib
  # make package and its checks
  dpkg-dev file lintian desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
