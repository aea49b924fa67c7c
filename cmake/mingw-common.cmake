# Shared part of the two MinGW-w64 toolchain files; PELIVAR_MINGW_TRIPLET names the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# PELIVAR_MINGW_THREADS picks Debian's compiler flavour: "posix" links winpthreads in (std::thread,
# which GoogleTest needs); "win32" links none, for programs that start no threads.
set(CMAKE_C_COMPILER ${PELIVAR_MINGW_TRIPLET}-gcc-${PELIVAR_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${PELIVAR_MINGW_TRIPLET}-g++-${PELIVAR_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${PELIVAR_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${PELIVAR_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${PELIVAR_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${PELIVAR_MINGW_TRIPLET}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${PELIVAR_MINGW_TRIPLET}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${PELIVAR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or libwinpthread DLLs beside the programs: only the system's DLLs.
# Unused functions are dropped; the release builds come out stripped.
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
