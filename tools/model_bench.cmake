# model_bench_20 / model_bench_15: the position model's work for one search step, timed with
# Google Benchmark. Not a test: run it by hand on a Release build. Off (VIREO_MODEL_BENCH) where
# the installed Google Benchmark cannot link: a cross build, or a build against libc++.
if(VIREO_MODEL_BENCH)
  find_package(benchmark REQUIRED)
  foreach(size 20 15)
    add_executable(model_bench_${size} ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
    target_link_libraries(model_bench_${size} PRIVATE vireo${size} benchmark::benchmark)
  endforeach()
endif()
