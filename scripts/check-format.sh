#!/usr/bin/env bash
# Fails when a C or C++ file strays from .clang-format; with --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files() { git ls-files -z '*.cpp' '*.h' '*.c'; }
else
    files() { find bench cli engine packaging platform tests ui -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0; }
fi
if [ "${1:-}" = --fix ]; then
    files | xargs -0 clang-format -i
else
    files | xargs -0 clang-format --dry-run --Werror
fi
