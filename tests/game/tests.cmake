# The score history file under the fuzzer.
qv_fuzz_tests(history 500 40)
