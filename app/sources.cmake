set(VIREO_APP_SOURCES app/main.cpp app/stack.cpp)
