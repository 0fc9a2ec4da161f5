# The chat's tests read the stand-in sound set of the build tree.
if(TARGET chat_tests)
  add_dependencies(chat_tests sound_set)
  target_compile_definitions(chat_tests PRIVATE QV_BUILD_DIR="${PROJECT_BINARY_DIR}"
                                                QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
