#!/usr/bin/env bash
# Makes the Debian package of a build folder afresh in OUT_DIR, for the checks that read it.
# Usage: make-deb.sh CPACK BUILD_DIR OUT_DIR
set -euo pipefail
cpack=$1 build=$2 out=$3
rm -rf "$out"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
ls "$out"/*.deb
