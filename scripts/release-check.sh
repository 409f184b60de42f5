#!/usr/bin/env bash
# Builds the program and one test program with warnings as errors in another
# build type (Release unless one is named), into build-<type>/ (or
# $ARBOLITE_CHECK_BUILD_DIR): the optimiser's own warnings show only there.
#
#   scripts/release-check.sh                  Release
#   scripts/release-check.sh MinSizeRel       any other build type
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
type="${1:-Release}"
lower="$(echo "$type" | tr '[:upper:]' '[:lower:]')"
build="${ARBOLITE_CHECK_BUILD_DIR:-$root/build-$lower}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DARBOLITE_WARNINGS_AS_ERRORS=ON ${ARBOLITE_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)" --target arbolite test_dialogcore
