set(VIREO_SEARCH_SOURCES search/root.cpp)
