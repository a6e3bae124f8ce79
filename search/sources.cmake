set(VIREO_SEARCH_SOURCES search/control.cpp search/root.cpp)
