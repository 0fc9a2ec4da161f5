# The score history file: saving a full sheet into a history of 100 sections
# and loading it back, each on the window's thread.
add_executable(bench_history ${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp)
target_link_libraries(bench_history PRIVATE qv_client benchmark::benchmark)
