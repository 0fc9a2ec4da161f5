# The animated picture: decode and composite against giflib, and one paint.
add_executable(bench_anigif ${CMAKE_CURRENT_LIST_DIR}/anigif_bench.cpp)
target_link_libraries(bench_anigif PRIVATE qv_client gif)
target_include_directories(bench_anigif PRIVATE ${PROJECT_SOURCE_DIR}/tests)
