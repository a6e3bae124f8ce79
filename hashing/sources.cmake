set(VIREO_HASHING_SOURCES hashing/zobrist.cpp hashing/transposition.cpp hashing/table_slots.cpp)
