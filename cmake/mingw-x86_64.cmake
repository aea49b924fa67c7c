# Cross-build for 64-bit Windows: the same sources as the shipped 32-bit program, built so that
# the tests can run under wine64 on this machine (it runs no 32-bit x86 code).
# cmake -S . -B build/win64-test -G Ninja --toolchain cmake/mingw-x86_64.cmake -DPELIVAR_TESTS=ON
set(PELIVAR_MINGW_TRIPLET x86_64-w64-mingw32)
set(PELIVAR_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Test executables run under Wine; the test script points WINEPREFIX at a private prefix.
find_program(PELIVAR_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PELIVAR_WINE64 NAMES wine64)
if(PELIVAR_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PELIVAR_WINE64})
endif()
