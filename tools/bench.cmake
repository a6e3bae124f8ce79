# vireo-bench_20 / vireo-bench_15: fixed-depth root search over a suite of positions.
# The signature is the total node count of the built-in suite at VIREO_SIGNATURE_DEPTH;
# a change of the search that changes it must say so and why in its commit.
set(VIREO_SIGNATURE_DEPTH 70)
set(VIREO_SIGNATURE_20 215218)
set(VIREO_SIGNATURE_15 216078)

foreach(size 20 15)
  add_executable(vireo-bench_${size}
    ${PROJECT_SOURCE_DIR}/tools/bench/bench.cpp
    ${PROJECT_SOURCE_DIR}/tools/bench/bench_position.cpp
    ${PROJECT_SOURCE_DIR}/tools/bench/bench_suite.cpp)
  target_link_libraries(vireo-bench_${size} PRIVATE vireo${size})
  if(VIREO_TESTS)
    add_test(NAME bench_signature_${size}
      COMMAND vireo-bench_${size} --quiet --depth ${VIREO_SIGNATURE_DEPTH} --expect ${VIREO_SIGNATURE_${size}})
  endif()
endforeach()
