set(VIREO_POSITION_SOURCES position/geometry.cpp position/position.cpp position/move_list.cpp
  position/threat_map.cpp position/evaluation.cpp position/gain_deltas.cpp position/from_scratch.cpp
  position/record_copy.cpp)
