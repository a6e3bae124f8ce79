# Cross-compiles the engine for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu.
#
#   cmake --preset arm64 && cmake --build --preset arm64 && ctest --preset arm64
# (the preset adds GoogleTest built from its sources, since the installed one is the host's;
# tools/arm64-ci.sh runs all three).
#
# The programs are linked statically, so they run on any AArch64 Linux, and on this machine
# under qemu-aarch64 without an ARM64 sysroot to point it at.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VIREO_ARM64_TRIPLET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER ${VIREO_ARM64_TRIPLET}-g++)
set(CMAKE_AR ${VIREO_ARM64_TRIPLET}-gcc-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${VIREO_ARM64_TRIPLET}-gcc-ranlib CACHE FILEPATH "Archive indexer")

# Headers, libraries and packages come from the target's sysroot only, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VIREO_ARM64_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest and add_test commands run the ARM64 programs through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
