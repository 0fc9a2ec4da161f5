# The score history file under the fuzzer: its seed corpus runs on every test
# run (the libFuzzer build of the whole client is the frames target's).
add_executable(history_fuzz_corpus ${PROJECT_SOURCE_DIR}/fuzz/history_fuzz.cpp ${PROJECT_SOURCE_DIR}/fuzz/run_corpus.cpp)
target_link_libraries(history_fuzz_corpus PRIVATE qv_client)
add_test(NAME history_fuzz_corpus COMMAND history_fuzz_corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/history)
set_tests_properties(history_fuzz_corpus PROPERTIES TIMEOUT 120)
