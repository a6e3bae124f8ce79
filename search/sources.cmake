set(VIREO_SEARCH_SOURCES search/control.cpp search/root.cpp)
list(APPEND VIREO_SEARCH_SOURCES search/limits.cpp)
