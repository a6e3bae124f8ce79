set(VIREO_POSITION_SOURCES position/geometry.cpp position/position.cpp position/move_list.cpp
  position/threat_map.cpp position/evaluation.cpp position/gain_deltas.cpp position/from_scratch.cpp
  position/record_copy.cpp)
# GCC's straight-line vectoriser packs the gain updates' 16-bit additions along a row into
# lanes through shifts and ors: 0.3% / 0.4% more search instructions (15x15 / 20x20) with it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(position/gain_deltas.cpp PROPERTIES COMPILE_OPTIONS -fno-tree-slp-vectorize)
endif()
