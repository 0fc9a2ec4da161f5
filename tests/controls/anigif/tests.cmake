# giflib is the oracle of the animated picture's tests (the client links none).
target_link_libraries(controls_anigif_tests PRIVATE gif)
# GIF bytes from anywhere, through load, paint, mirror and encode, under the
# fuzzer.
qv_fuzz_tests(anigif run_anigif_libfuzzer.sh 300)
