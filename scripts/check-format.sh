#!/bin/bash
# Checks every tracked C++ file against .clang-format; prints the files that differ and
# exits 1 when any does. CLANG_FORMAT names another binary (default: clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${CLANG_FORMAT:-clang-format}"
status=0
while IFS= read -r -d '' file; do
    if ! "$formatter" --dry-run --Werror "$file" 2>/dev/null; then
        echo "$file"
        status=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')
exit "$status"
