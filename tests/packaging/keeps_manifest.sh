#!/usr/bin/env bash
# Runs the install check on a build folder whose install manifest a person's
# uninstall relies on, and fails when the check leaves another manifest there:
#   keeps_manifest.sh BUILD_DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
manifest="$build/install_manifest.txt"
saved="$(mktemp)"
had=0
if [ -f "$manifest" ]; then
  cp -p "$manifest" "$saved"
  had=1
fi
planted="/opt/arbolite-test-$$/bin/arbolite"
printf '%s\n' "$planted" >"$manifest"

"$here/check_install.sh" "$build"
status=$?

if [ "$(cat "$manifest" 2>/dev/null)" != "$planted" ]; then
  echo "FAIL: the install check replaced the build folder's install manifest"
  status=1
fi
if [ "$had" -eq 1 ]; then
  mv -f "$saved" "$manifest"
else
  rm -f "$manifest" "$saved"
fi
exit "$status"
