#!/usr/bin/env bash
# Builds the Debian package build/telvar-effetti_<version>_amd64.deb (CPack over the install rules)
# and prints its path. Builds only the three programs and what the package adds to them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
scripts/build.sh telvar-effetti telvar-cbi telvar-menu pacchetto-dati >&2
rm -rf "$BUILD_DIR/cpack"
(cd "$BUILD_DIR" && cpack -G DEB >&2)
deb=$(find "$BUILD_DIR/cpack" -maxdepth 1 -name 'telvar-effetti_*.deb' -print -quit)
[ -n "$deb" ] || { echo "package.sh: no package written in $BUILD_DIR/cpack" >&2; exit 1; }
mv -f "$deb" "$BUILD_DIR/"
realpath "$BUILD_DIR/$(basename "$deb")"
