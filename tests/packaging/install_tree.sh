#!/usr/bin/env bash
# Installs the build under a scratch root as the package lays it out under /usr, and builds the MIME
# database there as update-mime-database does when the package is installed.
set -euo pipefail
build=$1
root=$2
rm -rf "$root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
update-mime-database "$root/usr/share/mime"
