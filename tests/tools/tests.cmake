if(TARGET tools_tests)
  target_link_libraries(tools_tests PRIVATE qv_table_server qv_lobby)

  # The lobby's tests run the lobby program against a tiny table client.
  add_executable(fake_table ${CMAKE_CURRENT_LIST_DIR}/fake_table.cpp)
  target_link_libraries(fake_table PRIVATE qv_client)
  add_dependencies(tools_tests lobby fake_table quonvale table-server soundgen)
  target_compile_definitions(tools_tests PRIVATE
    QV_LOBBY_PROGRAM="$<TARGET_FILE:lobby>"
    QV_FAKE_TABLE_PROGRAM="$<TARGET_FILE:fake_table>"
    QV_CLIENT_PROGRAM="$<TARGET_FILE:quonvale>"
    QV_SOUNDGEN_PROGRAM="$<TARGET_FILE:soundgen>"
    QV_TABLE_SCRIPTS="${PROJECT_SOURCE_DIR}/tools/table-server/scripts")
endif()
# The chat's run uses the build's program folder and sound set.
if(TARGET tools_tests)
  add_dependencies(tools_tests sound_set)
  target_compile_definitions(tools_tests PRIVATE QV_BUILD_DIR="${PROJECT_BINARY_DIR}"
                                                 QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

  # The web panes' tests load the browser engine's module.
  qv_loads_web_engine(tools_tests)
  # The props end-to-end runs load the stand-in plug-in.
  add_dependencies(tools_tests prop_plugin)
  target_compile_definitions(tools_tests PRIVATE QV_PROP_PLUGIN_DIR="$<TARGET_FILE_DIR:prop_plugin>")
endif()

# The camera's pane on the screen allocates through GStreamer.
if(TARGET tools_tests)
  qv_glib_tests(tools_tests DisplayHandTest.TheCameraPaneShowsItsButtonsAndTheOwnVideoWindowItsWholeFrame)
endif()

# The longest runs start first (their usual seconds on a quiet machine).
if(TARGET tools_tests)
  qv_test_cost(tools_tests 70 EndToEnd.AServerThatStaysDownGetsTheNoticeAfterTwentyOneAttempts)
  qv_test_cost(tools_tests 50 MainJob.TheDemoPlaysAWholeHand)
  qv_test_cost(tools_tests 40 WebPanesTest)
  qv_test_cost(tools_tests 25 DisplayHandTest.ScreenshotsOfTheMainStagesAtBothScreenSizes
               DisplayHandTest.TheTableClosedNoticeShowsItsWordsAndBothChoicesWorkWithTheMouse)
  qv_test_cost(tools_tests 10 LobbyProcessTest.TimeLimitStopsTheClient ReconnectTest)
endif()
