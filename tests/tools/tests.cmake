if(TARGET tools_tests)
  target_link_libraries(tools_tests PRIVATE qv_table_server)
endif()
