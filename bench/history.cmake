# The score history file: a new hand saved into histories of 100, 10,000 and
# 100,000 sections and over one of its first hands, and a hand loaded back.
add_executable(bench_history ${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp)
target_link_libraries(bench_history PRIVATE qv_client)
list(APPEND QV_MEASURES bench_history)
