# Cross-compiles the engine for 64-bit Windows with mingw-w64 (posix threads variant).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DVIREO_TESTS=OFF -DVIREO_TOOLS=OFF
# (tools/build-windows.sh runs this and builds the two programs.)
#
# The programs are linked statically, so a tournament needs nothing but the .exe files: no
# libstdc++, libgcc or winpthread DLL, only the system DLLs every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VIREO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${VIREO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VIREO_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${VIREO_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${VIREO_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "Archive indexer")

# Headers, libraries and packages come from the target's sysroot only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VIREO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static pulls in libstdc++, libgcc and winpthread as archives.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The main thread's stack reserve, applied after project().
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/windows-project.cmake)
