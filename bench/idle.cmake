# The production loop at rest: a long wait and a 50 ms timer must sleep in
# poll(), not spin.
add_executable(bench_idle ${CMAKE_CURRENT_LIST_DIR}/idle_bench.cpp)
target_link_libraries(bench_idle PRIVATE qv_client)
if(QV_TESTS)
  add_test(NAME bench_idle COMMAND bench_idle)
  # Measured alone: other tests running beside it would load the machine.
  set_tests_properties(bench_idle PROPERTIES RUN_SERIAL TRUE)
endif()
