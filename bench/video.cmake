# A seated client with the camera running and the own video window shown.
add_executable(bench_video ${CMAKE_CURRENT_LIST_DIR}/video_bench.cpp)
target_link_libraries(bench_video PRIVATE qv_client)
target_include_directories(bench_video PRIVATE ${PROJECT_SOURCE_DIR}/tests)
list(APPEND QV_MEASURES bench_video)
