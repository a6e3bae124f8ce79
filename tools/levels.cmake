# vireo-levels_20 / vireo-levels_15: games between two search limits of the engine (fixed
# depths, or seconds per move) from the openings of a file, each opening with both colours;
# measures the page's levels against each other.
foreach(size 20 15)
  add_executable(vireo-levels_${size} ${PROJECT_SOURCE_DIR}/tools/levels/level_match.cpp
                 ${PROJECT_SOURCE_DIR}/tools/levels/bots.cpp)
  target_link_libraries(vireo-levels_${size} PRIVATE vireo${size})
endforeach()
