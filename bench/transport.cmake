# Frames through the transport, and a connected client at rest.
add_executable(bench_transport ${CMAKE_CURRENT_LIST_DIR}/transport_bench.cpp)
target_link_libraries(bench_transport PRIVATE qv_client)
target_include_directories(bench_transport PRIVATE ${PROJECT_SOURCE_DIR}/tests)
if(QV_TESTS)
  add_test(NAME bench_transport COMMAND bench_transport)
  # Measured alone: other tests running beside it would load the machine.
  set_tests_properties(bench_transport PROPERTIES RUN_SERIAL TRUE)
  set_tests_properties(bench_transport PROPERTIES TIMEOUT 120)
endif()
