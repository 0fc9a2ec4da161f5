# Frames through the transport, and a connected client at rest.
add_executable(bench_transport ${CMAKE_CURRENT_LIST_DIR}/transport_bench.cpp)
target_link_libraries(bench_transport PRIVATE qv_client)
target_include_directories(bench_transport PRIVATE ${PROJECT_SOURCE_DIR}/tests)
list(APPEND QV_MEASURES bench_transport)
