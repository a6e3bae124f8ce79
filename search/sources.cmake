set(VIREO_SEARCH_SOURCES
  search/control.cpp
  search/defence.cpp
  search/leaf.cpp
  search/limits.cpp
  search/node.cpp
  search/root.cpp
  search/self_check.cpp)
