# The three web panes showing a static page through the browser engine, on
# an X server of their own: the idle client's CPU and the memory with the
# engine loaded.
add_executable(bench_web_panes ${CMAKE_CURRENT_LIST_DIR}/web_panes_bench.cpp)
target_link_libraries(bench_web_panes PRIVATE qv_client)
qv_loads_web_engine(bench_web_panes)
list(APPEND QV_MEASURES bench_web_panes)
