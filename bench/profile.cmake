# Profile files: WriteIniKey and GetIniKey on a file of 100 sections.
add_executable(bench_profile ${CMAKE_CURRENT_LIST_DIR}/profile_bench.cpp)
target_link_libraries(bench_profile PRIVATE qv_client)
list(APPEND QV_MEASURES bench_profile)
