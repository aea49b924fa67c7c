# Cross-build for 32-bit Windows (the shipped program) with Debian's MinGW-w64 -win32 compilers:
# the programs start no threads, so no winpthreads is linked in.
# cmake -S . -B build/win32 -G Ninja --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
set(PELIVAR_MINGW_TRIPLET i686-w64-mingw32)
set(PELIVAR_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
