# giflib is the oracle of the animated picture's tests (the client links none).
target_link_libraries(controls_anigif_tests PRIVATE gif)
# GIF bytes from anywhere, through load, paint, mirror and encode, under the
# fuzzer.
qv_fuzz_tests(anigif 300 30)
# The longest run starts first (its usual seconds on a quiet machine).
qv_test_cost(controls_anigif_tests 15 Fixture.TheFileLoopCountAndAWideCounter)
