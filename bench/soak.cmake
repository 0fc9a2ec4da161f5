# Memory over many short hands against the stand-in server, with the
# stand-in props plug-in and without it.
add_executable(bench_soak ${CMAKE_CURRENT_LIST_DIR}/soak_bench.cpp)
target_link_libraries(bench_soak PRIVATE qv_table_server)
add_dependencies(bench_soak prop_plugin)
target_compile_definitions(bench_soak PRIVATE QV_PROP_PLUGIN_DIR="$<TARGET_FILE_DIR:prop_plugin>")
list(APPEND QV_MEASURES bench_soak)
