# The production loop at rest: a long wait and a 50 ms timer must sleep in
# poll(), not spin.
add_executable(bench_idle ${CMAKE_CURRENT_LIST_DIR}/idle_bench.cpp)
target_link_libraries(bench_idle PRIVATE qv_client)
list(APPEND QV_MEASURES bench_idle)
