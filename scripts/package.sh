#!/usr/bin/env bash
# Builds the release programs and packs them into dist/:
#   pelivar_<version>-1_amd64.deb   the Debian package (build/package, CPack)
#   Pelivar-<version>-x86.msi       the Windows installer of the 32-bit build (build/win32, wixl)
#   Pelivar-<version>-win32.zip     the same two Windows programs, for running from any folder
# The version is the project's (CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages
dist=$PWD/dist
mkdir -p "$dist"

echo "== Debian package"
# Debian's hardening flags, as a Debian build would pass them.
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build/package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
rm -f dist/pelivar_*.deb dist/Pelivar-*-x86.msi dist/Pelivar-*-win32.zip
(cd build/package && cpack -G DEB -B cpack >/dev/null)
cp build/package/cpack/pelivar_"$version"-1_amd64.deb dist/

echo "== Windows installer and zip"
# test-windows.sh configures the same folder with --toolchain; the preset names it again.
cmake --no-warn-unused-cli --preset win32 >/dev/null
cmake --build --preset win32
packaging/windows/build-msi.sh "$version" build/win32 dist/Pelivar-"$version"-x86.msi

stage=build/package/zip
rm -rf "$stage"
mkdir -p "$stage/Pelivar"
cp build/win32/bin/Pelivar.exe build/win32/bin/pelivar-rates.exe "$stage/Pelivar/"
(cd "$stage" && cmake -E tar cf "$dist/Pelivar-$version-win32.zip" --format=zip Pelivar)

ls -l dist/pelivar_"$version"-1_amd64.deb dist/Pelivar-"$version"-x86.msi dist/Pelivar-"$version"-win32.zip
