#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test:
# unit, loopback HTTP, the tray program under Xvfb, the Windows build under Wine, and the
# packages, built, installed and removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
# The code stays as .clang-format describes it (scripts/check-format.sh --fix formats it).
scripts/check-format.sh
# Tests talk to loopback servers only.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

# The test build's settings (loopback address, fetch limit) are the preset's: CMakePresets.json.
cmake --preset test >/dev/null
# Beside the formatter, the static checks .clang-tidy names, on the configured build's compile
# commands (about a minute and a half on 2 cores; scripts/check-tidy.sh runs them alone).
scripts/check-tidy.sh build/test
cmake --build --preset test

# The Windows programs and the release build the packages need are built while the Linux tests
# run, at a lower priority: the end-to-end tests spend most of their time waiting on windows.
mkdir -p build
setsid -w nice -n 10 bash -c 'scripts/test-windows.sh --build-only && scripts/package.sh' \
    >build/background-builds.log 2>&1 &
builds=$!
# Its own process group: an interrupted test run ends the compilers too.
trap 'kill -- -$builds 2>/dev/null || true' EXIT

# The fuzz targets replay their seeds among the tests; scripts/fuzz.sh SECONDS fuzzes them.
status=0
ctest --test-dir build/test --output-on-failure -j2 --timeout 300 || status=$?

built=0
wait $builds || built=$?
trap - EXIT
if [ "$built" != 0 ]; then
    cat build/background-builds.log
    echo "test: the Windows or release build failed" >&2
    exit 1
fi
grep -v '^\[' build/background-builds.log || true
[ "$status" = 0 ] || exit "$status"

# The static checks on platform/win32, the folder only the Windows build compiles (half a minute).
scripts/check-tidy.sh build/win64-test
scripts/test-windows.sh

# The Debian package, the Windows installer and the zip.
tests/package/test-packages.sh
