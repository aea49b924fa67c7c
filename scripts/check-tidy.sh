#!/usr/bin/env bash
# Fails when the program's code has a hit of the checks .clang-tidy turns on, and prints them.
# Reads the compile commands of a configured build: scripts/check-tidy.sh [BUILD_FOLDER]
# (default build/test, configured first when it is not). Checks every file of engine/, ui/,
# cli/ and platform/ that the build compiles, on as many cores as it may use.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
if [ ! -f "$build/compile_commands.json" ]; then
    [ $# -eq 0 ] || { echo "check-tidy: no $build/compile_commands.json" >&2; exit 2; }
    cmake --preset test >/dev/null
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The code is built with GCC: clang knows not every warning name it is told to ignore.
if run-clang-tidy -p "$build" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
        "^$(pwd)/(engine|ui|cli|platform)/" >"$log" 2>&1; then
    exit 0
fi
# The diagnostics and their context, without the per-file commands and counts.
grep -v -e '^clang-tidy-[0-9]* ' -e ' warnings\? generated\.$' -e '^Suppressed ' \
    -e '^Use -header-filter' -e '^Error while processing' -e '^Running clang-tidy' "$log" >&2 || true
echo "check-tidy: clang-tidy reports the hits above (.clang-tidy says which checks run)" >&2
exit 1
