#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need.
# Idempotent: installs only what is missing. Runs as root or through sudo.
set -euo pipefail

packages=(
  cmake g++ pkg-config ninja-build
  libglm-dev libbullet-dev librecast-dev libsqlite3-dev nlohmann-json3-dev libtweeny-dev
  libsdl2-dev libimgui-dev libstb-dev libtinygltf-dev libmeshoptimizer-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  clang-format python3
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
