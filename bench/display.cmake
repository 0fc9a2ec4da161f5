# The table on an X server of its own: a full redraw, a redraw after one
# card is raised, and an idle client with the table shown.
add_executable(bench_display ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp)
target_link_libraries(bench_display PRIVATE qv_client)
list(APPEND QV_MEASURES bench_display)
