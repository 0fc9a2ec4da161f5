# The table's start-up on an X server of its own, to the first drawn frame of
# the table window, with no web pane address and with three.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE qv_client)
qv_loads_web_engine(bench_startup)
list(APPEND QV_MEASURES bench_startup)
