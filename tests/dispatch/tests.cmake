# Bytes arriving in chunks, through the receive ring into the dispatcher,
# under the fuzzer.
qv_fuzz_tests(frames 200)
