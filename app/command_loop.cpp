// Empty: the command loop is protocol/command_loop.cpp, in the protocol library. The browser
// build (web/CMakeLists.txt) still lists this file among its sources.
