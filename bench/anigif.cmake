# The animated picture: decode and composite against giflib over a set of
# files (the table's own animations from the build's pictures, generated
# ones, a long screen recording of the table and GIFs of installed Debian
# packages), and one scaled paint.
#
# The recording is made at build time by ImageMagick from the build's own
# pictures (bench/make_recording.py); nothing of it is kept in the sources.
set(QV_RECORDING_GIF ${CMAKE_CURRENT_BINARY_DIR}/table_recording.gif)
add_custom_command(
  OUTPUT ${QV_RECORDING_GIF}
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/make_recording.py ${QV_PICTURES_DIR} ${QV_PICTURE_FONT}
          ${QV_RECORDING_GIF}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_recording.py ${QV_PICTURES_DIR}/picture_pack.bin
  COMMENT "Recording the card table as an animated GIF"
  VERBATIM)
add_custom_target(anigif_recording DEPENDS ${QV_RECORDING_GIF})
add_executable(bench_anigif ${CMAKE_CURRENT_LIST_DIR}/anigif_bench.cpp)
add_dependencies(bench_anigif anigif_recording)
target_link_libraries(bench_anigif PRIVATE qv_client gif)
# The measure's own loops (the background fill, the plain compositor) start
# on a fetch line of their own: where the linker puts them moves with every
# change elsewhere in the program, and a short fill loop straddling two lines
# took a third longer, on both sides, moving a file's ratio by 0.3.
target_compile_options(bench_anigif PRIVATE -falign-loops=64)
target_include_directories(bench_anigif PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_anigif PRIVATE QV_PICTURES_DIR="${QV_PICTURES_DIR}"
                                                QV_RECORDING_GIF="${QV_RECORDING_GIF}")
list(APPEND QV_MEASURES bench_anigif)
