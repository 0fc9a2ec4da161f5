# The frame decoder and random video event sequences under the fuzzer.
qv_fuzz_tests(video 500 15)
