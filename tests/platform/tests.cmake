# The INI reader and writer under the fuzzer.
qv_fuzz_tests(ini run_libfuzzer.sh)
