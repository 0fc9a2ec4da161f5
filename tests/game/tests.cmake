# The score history file under the fuzzer.
qv_fuzz_tests(history run_history_libfuzzer.sh 500)
