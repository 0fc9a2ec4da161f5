# The animated picture: decode and composite against giflib over a set of
# files (the table's own animations from the build's pictures, generated
# ones, and GIFs of installed Debian packages), and one scaled paint.
add_executable(bench_anigif ${CMAKE_CURRENT_LIST_DIR}/anigif_bench.cpp)
target_link_libraries(bench_anigif PRIVATE qv_client gif)
target_include_directories(bench_anigif PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_anigif PRIVATE QV_PICTURES_DIR="${QV_PICTURES_DIR}")
list(APPEND QV_MEASURES bench_anigif)
