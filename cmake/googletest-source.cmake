# GoogleTest built here from its sources, for the builds that cannot link the installed one: a
# cross build, WebAssembly, or a build against another C++ library than the one it was built
# with. The sources are Debian's googletest in /usr/src/googletest unless VIREO_GTEST_SOURCE
# names another tree. Defines gtest, gtest_main and GTest::gtest_main.
if(NOT VIREO_GTEST_SOURCE)
  set(VIREO_GTEST_SOURCE /usr/src/googletest)
endif()
if(NOT EXISTS ${VIREO_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are missing from ${VIREO_GTEST_SOURCE}: install "
                      "Debian's googletest (bash tools/install-deps.sh arm64, clang or web)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VIREO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code, not ours: the compiler's warnings about it are not this project's to fix.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
if(NOT TARGET GTest::gtest_main)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
