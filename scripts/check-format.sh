#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says; lists those
# that are not. Exit 77 (skipped) when clang-format is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed: formatting not checked"
  exit 77
fi
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 2>/dev/null || true)
if [ "${#files[@]}" -eq 0 ]; then
  mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h')
fi
# One run over all files; the complaints name the files that are not formatted.
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "not formatted (run clang-format -i on them):"
  printf '%s\n' "$out" | grep -oE '^[^:]+\.(cpp|h):' | sort -u | sed 's/:$//; s/^/  /'
  exit 1
fi
echo "${#files[@]} files formatted"
