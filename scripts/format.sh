#!/usr/bin/env bash
# Formats the tracked C++ sources (or the files given) with clang-format and
# the root .clang-format. --check changes nothing: it names each file that
# would change and fails when there is one.
# Usage: scripts/format.sh [--check] [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  # Tracked files only: the build folders are never tracked.
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
fi
if [ "$check" -eq 1 ]; then
  changed=0
  for file in "${files[@]}"; do
    if ! clang-format --style=file "$file" | cmp -s - "$file"; then
      echo "$file"
      changed=1
    fi
  done
  exit "$changed"
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
