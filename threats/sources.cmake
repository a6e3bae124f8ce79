set(VIREO_THREATS_SOURCES threats/transposition.cpp)
