# The countdown tests check their frames at the stand-in game server.
if(TARGET core_tests)
  target_link_libraries(core_tests PRIVATE qv_table_server)
endif()
