#!/bin/bash
# Checks every tracked C++ file against .clang-format: prints the files that differ and
# exits 1 when any does. With --fix, formats them in place instead.
# CLANG_FORMAT names another binary (default: clang-format, version 14 on Debian 12).
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${CLANG_FORMAT:-clang-format}"
if ! command -v "$formatter" >/dev/null; then
    echo "check-format.sh: $formatter not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
if [ "${1:-}" = "--fix" ]; then
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r "$formatter" -i
    exit 0
fi
status=0
while IFS= read -r -d '' file; do
    if ! "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "$file"
        status=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')
exit "$status"
