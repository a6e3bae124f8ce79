set(VIREO_PROTOCOL_SOURCES protocol/channel.cpp)
