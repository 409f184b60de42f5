#!/usr/bin/env bash
# Formats the tracked C++ sources (or the files given) with clang-format and
# the root .clang-format. --check changes nothing: it names each file that
# would change and fails when there is one.
# Usage: scripts/format.sh [--check] [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Another major version lays the same code out differently, so the check
# would fail on code nobody touched: only this one is used.
wanted=14
formatter=""
for candidate in "clang-format-$wanted" clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then
    formatter="$candidate"
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "format.sh: clang-format $wanted is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
version="$("$formatter" --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')"
if [ "$version" != "$wanted" ]; then
  echo "format.sh: $formatter is version ${version:-unknown}; version $wanted is needed" >&2
  exit 2
fi

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files only: the build folders are never tracked.
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
elif [ "$check" -eq 1 ]; then
  # A source tarball: no list of tracked files to check, and nothing to
  # stop the build for.
  echo "format.sh: not a git checkout; the format check is skipped" >&2
  exit 0
else
  echo "format.sh: not a git checkout; name the files to format" >&2
  exit 2
fi
if [ "$check" -eq 1 ]; then
  # Each file that would change is named; xargs fails when one was.
  export formatter
  if printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
    '"$formatter" --style=file "$1" | cmp -s - "$1" || { echo "$1"; exit 1; }' check; then
    exit 0
  fi
  exit 1
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$formatter" --style=file -i
