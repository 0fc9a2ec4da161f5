# The frames fuzz target: its seed corpus through a plain build on every test
# run, and a few seconds of libFuzzer when clang is here.
set(qv_fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)

add_executable(frames_fuzz_corpus ${qv_fuzz_dir}/frames_fuzz.cpp ${qv_fuzz_dir}/run_corpus.cpp)
target_link_libraries(frames_fuzz_corpus PRIVATE qv_client)
add_test(NAME frames_fuzz_corpus COMMAND frames_fuzz_corpus ${qv_fuzz_dir}/corpus/frames)
set_tests_properties(frames_fuzz_corpus PROPERTIES TIMEOUT 120)

find_program(QV_CLANGXX NAMES clang++ clang++-14)
if(QV_CLANGXX)
  add_test(NAME frames_fuzz_libfuzzer
           COMMAND bash ${qv_fuzz_dir}/run_frames_libfuzzer.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/frames_fuzz 5 ${QV_CLANGXX})
  set_tests_properties(frames_fuzz_libfuzzer PROPERTIES TIMEOUT 600)
endif()
