# The INI fuzz target, run two ways:
# - its seed corpus through a plain program built like every other test
#   (sanitizers included), on every test run;
# - a few seconds of real fuzzing with clang's libFuzzer, when clang is here.
set(qv_fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)

add_executable(ini_fuzz_corpus ${qv_fuzz_dir}/ini_fuzz.cpp ${qv_fuzz_dir}/run_corpus.cpp)
target_link_libraries(ini_fuzz_corpus PRIVATE qv_client)
add_test(NAME ini_fuzz_corpus COMMAND ini_fuzz_corpus ${qv_fuzz_dir}/corpus/ini)
set_tests_properties(ini_fuzz_corpus PROPERTIES TIMEOUT 120)

find_program(QV_CLANGXX NAMES clang++ clang++-14)
if(QV_CLANGXX)
  add_test(NAME ini_fuzz_libfuzzer
           COMMAND bash ${qv_fuzz_dir}/run_libfuzzer.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/ini_fuzz 5 ${QV_CLANGXX})
  set_tests_properties(ini_fuzz_libfuzzer PROPERTIES TIMEOUT 300)
endif()
