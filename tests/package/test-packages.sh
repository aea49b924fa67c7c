#!/usr/bin/env bash
# The packages part of the test command: builds the three files with scripts/package.sh, then
# checks the Debian package (throw-away root), the Windows installer (fresh wine64 prefixes: the
# package, then over a running program) and the zip. Run by scripts/test.sh after the Windows
# tests; can also be run alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$(date +%s)
scripts/package.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
built=$(date +%s)

status=0
tests/package/check-deb.sh "dist/pelivar_$version-1_amd64.deb" "$version" || status=1
tests/package/check-zip.sh "dist/Pelivar-$version-win32.zip" "dist/Pelivar-$version-x86.msi" build/win32 || status=1
tests/package/check-msi.sh "dist/Pelivar-$version-x86.msi" "$version" build/win32 || status=1
# The installer over a running program runs the programs: the x86_64 test build's (the Windows
# tests have built it; up to date, this builds nothing).
[ -f build/win64-test/CMakeCache.txt ] || cmake --no-warn-unused-cli --preset win64-test >/dev/null
cmake --build --preset win64-test --target pelivar pelivar-rates pelivar_installer_actions >/dev/null
tests/package/check-msi-running.sh build/win64-test || status=1
finished=$(date +%s)
echo "== Packages: build $((built - started)) s, checks $((finished - built)) s"
exit $status
