#!/usr/bin/env bash
# Fails when the program's code has a hit of the checks .clang-tidy turns on, and prints them.
# Reads the compile commands of a configured build: scripts/check-tidy.sh [BUILD_FOLDER]
# (default build/test, configured first when it is not). A Linux build's files of engine/, ui/,
# cli/ and platform/ are checked; a MinGW build's (build/win64-test) are those of platform/win32,
# the one folder only Windows compiles. Runs on as many cores as it may use.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
if [ ! -f "$build/compile_commands.json" ]; then
    [ $# -eq 0 ] || { echo "check-tidy: no $build/compile_commands.json" >&2; exit 2; }
    cmake --preset test >/dev/null
fi
# The code is built with GCC: clang knows not every warning name it is told to ignore.
args=(-extra-arg=-Wno-unknown-warning-option)
files="^$(pwd)/(engine|ui|cli|platform)/"
compiler=$(grep -m1 -o '"command": "[^ ]*' "$build/compile_commands.json" | sed 's/.*"//')
if [[ "$compiler" == *mingw32* ]]; then
    # Clang reads MinGW's C and C++ library headers but keeps its own compiler headers: GCC's
    # intrinsics there use built-ins clang lacks.
    args+=(-extra-arg-before=--target="$("$compiler" -dumpmachine)")
    for folder in $(echo | "$compiler" -E -x c++ - -v 2>&1 |
                        sed -n '/#include <...> search starts here/,/End of search list/p' | grep '^ /'); do
        case "$folder" in */include | */include-fixed) [[ "$folder" == */mingw32/include ]] || continue ;; esac
        args+=(-extra-arg=-isystem"$folder")
    done
    files="^$(pwd)/platform/win32/"
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if run-clang-tidy -p "$build" -j "$(nproc)" -quiet "${args[@]}" "$files" >"$log" 2>&1; then
    exit 0
fi
# The diagnostics and their context, without the per-file commands and counts.
grep -v -e '^clang-tidy-[0-9]* ' -e ' warnings\? generated\.$' -e '^Suppressed ' \
    -e '^Use -header-filter' -e '^Error while processing' -e '^Running clang-tidy' "$log" >&2 || true
echo "check-tidy: clang-tidy reports the hits above (.clang-tidy says which checks run)" >&2
exit 1
