# The card rules: classification of selections and the hint cycle.
add_executable(bench_rules ${CMAKE_CURRENT_LIST_DIR}/rules_bench.cpp)
target_link_libraries(bench_rules PRIVATE qv_client benchmark::benchmark)
list(APPEND QV_MEASURES bench_rules)
