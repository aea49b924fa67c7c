# Cross-build for 32-bit Windows (the shipped program) with Debian's MinGW-w64 -win32 compilers:
# the programs start no threads, so no winpthreads is linked in.
# cmake -S . -B build/win32 -G Ninja --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
set(PELIVAR_MINGW_TRIPLET i686-w64-mingw32)
set(PELIVAR_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The shipped build is optimised for size as one whole program: link-time optimisation in one
# partition inlines and drops across the libraries (plain -flto, several partitions, ends in an
# internal compiler error in GCC 12), and no run-time type information (no code asks a type).
# The archives then hold the compiler's own code, which the wrapped ar and ranlib index.
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG -flto -flto-partition=one -fno-rtti")
set(CMAKE_AR ${PELIVAR_MINGW_TRIPLET}-gcc-ar-${PELIVAR_MINGW_THREADS} CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB ${PELIVAR_MINGW_TRIPLET}-gcc-ranlib-${PELIVAR_MINGW_THREADS} CACHE FILEPATH "" FORCE)
