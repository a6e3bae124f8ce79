set(VIREO_POSITION_SOURCES position/geometry.cpp)
