set(VIREO_THREATS_SOURCES
  threats/zobrist.cpp
  threats/transposition.cpp
  threats/table_slots.cpp
  threats/four_threat.cpp
  threats/ordering.cpp)
