set(VIREO_APP_SOURCES app/main.cpp app/command_loop.cpp app/stack.cpp)
