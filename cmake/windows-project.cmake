# Included right after project() in the Windows build (CMAKE_PROJECT_INCLUDE, set by the
# toolchain file).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/windows-stack.cmake)

# The reserve of the main thread's stack, written into the executable's header: reserved
# address space, committed page by page as the stack grows.
add_link_options(LINKER:--stack,${VIREO_WINDOWS_STACK_BYTES})

# With VIREO_TOOLS=OFF the tools/ subdirectory is left out: the tools are not part of a
# tournament submission, and some of them need host-only libraries (Google Benchmark) that
# the cross build cannot find. The root CMakeLists.txt adds the directory unconditionally, so
# add_subdirectory is wrapped here, for this build only.
if(DEFINED VIREO_TOOLS AND NOT VIREO_TOOLS)
  function(add_subdirectory source)
    if(source STREQUAL "tools")
      message(STATUS "Vireo: tools/ left out of this build (VIREO_TOOLS=OFF)")
      return()
    endif()
    _add_subdirectory(${ARGV})
  endfunction()
endif()
