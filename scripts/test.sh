#!/usr/bin/env bash
# Installs what is needed, checks the formatting, builds, and runs the whole
# test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# A change that leaves the tree unformatted fails here, before the build.
"$root/scripts/format.sh" --check
# Developers and CI build with warnings as errors.
ARBOLITE_CMAKE_ARGS="-DARBOLITE_WARNINGS_AS_ERRORS=ON ${ARBOLITE_CMAKE_ARGS:-}" "$root/scripts/build.sh"
build="${ARBOLITE_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
