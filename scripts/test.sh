#!/usr/bin/env bash
# Installs what is needed, checks the formatting, builds, and runs the whole
# test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# A change that leaves the tree unformatted fails here, before the build.
"$root/scripts/format.sh" --check
# The same build as scripts/run.sh's, so that what it built is not built
# again; CI (.ci/run) and developers add warnings as errors through
# ARBOLITE_CMAKE_ARGS.
"$root/scripts/build.sh"
build="${ARBOLITE_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
