# The INI reader and writer under the fuzzer.
qv_fuzz_tests(ini 2000 20)
# The WAV reader under the fuzzer.
qv_fuzz_tests(wav 2000)
