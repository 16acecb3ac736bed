#!/usr/bin/env bash
# Puts on a fresh Debian 12 machine (as root) everything the build, the tests and the
# application need, then fetches the fonts into the build tree. Quick when all is there.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)

paquets=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev qt6-httpserver-dev
  libqt6svg6 qt6-qpa-plugins
  qcoro-qt6-dev libbotan-2-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  g++-mingw-w64-x86-64 wine wine64 icoutils librsvg2-bin
  xvfb xauth fonts-dejavu-core faketime
  nodejs
)

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
  echo "Installation : ${manquants[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

# npm comes with nodejs on some machines and as its own package on stock Debian.
if ! command -v npm >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends npm
fi

"$racine/outils/polices.sh"
