set(VIREO_THREATS_SOURCES threats/four_threat.cpp)
