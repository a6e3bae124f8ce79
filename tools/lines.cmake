# vireo-lines_20 / vireo-lines_15: how many decided lines of the analysis's reports on a file
# of positions are shorter or longer than the win they announce, and what a line costs.
foreach(size 20 15)
  add_executable(vireo-lines_${size} ${PROJECT_SOURCE_DIR}/tools/lines/line_lengths.cpp
                 ${PROJECT_SOURCE_DIR}/tools/bench/bench_position.cpp
                 ${PROJECT_SOURCE_DIR}/tools/bench/bench_suite.cpp)
  target_link_libraries(vireo-lines_${size} PRIVATE vireo${size})
endforeach()
