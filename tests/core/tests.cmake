# The countdown tests check their frames at the stand-in game server.
if(TARGET core_tests)
  target_link_libraries(core_tests PRIVATE qv_table_server)
endif()
# The longest runs start first (their usual seconds on a quiet machine).
if(TARGET core_tests)
  qv_test_cost(core_tests 15 Socks5Test.EachAnswerWholeOrCutAtEveryByteHasTheSameOutcome)
endif()
