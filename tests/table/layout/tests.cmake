# The picture pack's tests decode every embedded picture with giflib (a
# decoder independent of the client's) and read the manifest with the
# generator's own reader.
if(TARGET table_layout_tests)
  find_package(GIF REQUIRED)
  target_link_libraries(table_layout_tests PRIVATE GIF::GIF gifpack_draw)
  add_dependencies(table_layout_tests gifpack)
  target_compile_definitions(table_layout_tests PRIVATE
    QV_PICTURE_MANIFEST="${PROJECT_SOURCE_DIR}/table/layout/pictures.csv"
    QV_PICTURE_FONT="${QV_PICTURE_FONT}"
    QV_CARD_DECK="${QV_CARD_DECK}"
    QV_DESIGN_MANIFEST="${QV_DESIGN_MANIFEST}"
    QV_GIFPACK_PROGRAM="$<TARGET_FILE:gifpack>")
endif()

# The per-user dialect file through the settings dialog's dialect row under
# the fuzzer.
qv_fuzz_tests(settings 2000)
