#!/usr/bin/env bash
# Builds the Windows installer from Pelivar.wxs with wixl.
#   packaging/windows/build-msi.sh VERSION WIN32_BUILD_FOLDER OUTPUT.msi
# The programs and the installer's actions (InstallerActions.dll) come from WIN32_BUILD_FOLDER/bin,
# the icon from the same build. Any x.y.z works,
# so the tests can build an older and a rebuilt installer from the same programs.
set -euo pipefail
version=${1:?usage: build-msi.sh VERSION WIN32_BUILD_FOLDER OUTPUT.msi}
build=${2:?usage: build-msi.sh VERSION WIN32_BUILD_FOLDER OUTPUT.msi}
output=${3:?usage: build-msi.sh VERSION WIN32_BUILD_FOLDER OUTPUT.msi}
wxs=$(realpath "$(dirname "$0")/Pelivar.wxs")
output=$(realpath -m "$output")

IFS=. read -r major minor patch <<<"$version"
next=$major.$minor.$((patch + 1))

# wixl takes only a relative source folder: the files are gathered in one and wixl runs there.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$build/bin/Pelivar.exe" "$build/bin/pelivar-rates.exe" "$build/bin/InstallerActions.dll" \
    "$build/platform/win32/icon/pelivar.ico" "$stage/"
mkdir -p "$(dirname "$output")"
(cd "$stage" && wixl -a x86 -D Version="$version" -D NextVersion="$next" -D SourceDir=. -o "$output" "$wxs")
