# Included right after project() in the Windows build (CMAKE_PROJECT_INCLUDE, set by the
# toolchain file).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/windows-stack.cmake)

# The reserve of the main thread's stack, written into the executable's header: reserved
# address space, committed page by page as the stack grows.
add_link_options(LINKER:--stack,${VIREO_WINDOWS_STACK_BYTES})
