#!/bin/sh
# Installs the Debian packages that the build and the tests need, and only the
# ones that are missing. Safe to run again: with everything present it does nothing.
set -eu

packages="
build-essential
cmake
pkg-config
libgtest-dev
libgmock-dev
libbenchmark-dev
libcli11-dev
nlohmann-json3-dev
libpng-dev
libpugixml-dev
libsdl2-dev
xvfb
xauth
xdotool
clang
libclang-rt-14-dev
"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

echo "install-deps: installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  run=""
else
  run="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# Update the package lists only when a package cannot be found as they are.
if ! $run apt-get install -y --no-install-recommends $missing; then
  $run apt-get update
  $run apt-get install -y --no-install-recommends $missing
fi
