set(VIREO_SEARCH_SOURCES
  search/control.cpp
  search/defence.cpp
  search/leaf.cpp
  search/node.cpp
  search/root.cpp)
list(APPEND VIREO_SEARCH_SOURCES search/limits.cpp)
