# The table on an X server of its own: a full redraw, a redraw after one
# card is raised, and a seated table at rest (against the stand-in server)
# beside a bare 50 ms timer, without and with the test-pattern camera.
add_executable(bench_display ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp)
target_link_libraries(bench_display PRIVATE qv_table_server)
target_compile_definitions(bench_display PRIVATE QV_TABLE_SCRIPTS="${PROJECT_SOURCE_DIR}/tools/table-server/scripts")
list(APPEND QV_MEASURES bench_display)
