#!/usr/bin/env bash
# This build's Debian package, made by CPack in a scratch folder, checked as scripts/package checks its own.
set -euo pipefail
build=$1
out=$2
check=$3
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
"$check" "$out"/*.deb
