# The props tests load the stand-in plug-in and the broken ones.
add_dependencies(props_tests prop_plugin prop_plugin_no_entry prop_plugin_other_version prop_plugin_null_member)
target_compile_definitions(props_tests PRIVATE QV_PROP_PLUGIN_DIR="$<TARGET_FILE_DIR:prop_plugin>")

# The plug-in's answers from the input, through the C table, under the fuzzer.
qv_fuzz_tests(plugin 300)
