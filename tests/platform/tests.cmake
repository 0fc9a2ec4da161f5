# The INI reader and writer under the fuzzer.
qv_fuzz_tests(ini 2000 20)
# The WAV reader under the fuzzer.
qv_fuzz_tests(wav 2000)
# GLib's pump's test drives GLib's sources itself.
target_link_libraries(platform_tests PRIVATE PkgConfig::GLIB)
