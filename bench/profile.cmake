# Profile files: WriteIniKey and GetIniKey on a file of 100 sections.
add_executable(bench_profile ${CMAKE_CURRENT_LIST_DIR}/profile_bench.cpp)
target_link_libraries(bench_profile PRIVATE qv_client)
if(QV_TESTS)
  add_test(NAME bench_profile COMMAND bench_profile)
  # Measured alone: other tests running beside it would load the machine.
  set_tests_properties(bench_profile PROPERTIES RUN_SERIAL TRUE)
endif()
