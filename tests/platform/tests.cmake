# The INI reader and writer under the fuzzer.
qv_fuzz_tests(ini run_libfuzzer.sh 2000)
# The WAV reader under the fuzzer.
qv_fuzz_tests(wav run_wav_libfuzzer.sh 2000)
