#!/usr/bin/env bash
# Applies .clang-format to every C++ source and header of the tree, in place.
# Usage: scripts/format.sh [--check]   (--check lists the files it would change)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                                  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if [ "${1:-}" = "--check" ]; then
  status=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s "$f" -; then
      [ "$status" -eq 1 ] || echo "Not in the layout of .clang-format (scripts/format.sh lays them out):"
      echo "$f"
      status=1
    fi
  done
  exit "$status"
fi
clang-format --style=file -i "${files[@]}"
