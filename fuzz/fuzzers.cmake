# The libFuzzer programs, built with clang beside the rest of the build tree
# (the rest is built with the project's compiler): every source (or batch of
# sources) is one compile step of its own that ninja schedules with the
# others, with the files it read as its dependencies, and each program one
# link step.
#
#   <build>/fuzz/<name>_fuzzer          a target named <name>_fuzzer
#
# The test command runs each for a fixed number of inputs (fuzz/run_target.sh
# through ctest); scripts/fuzz.sh builds one and runs a long campaign. Every
# object carries clang's libFuzzer hooks, AddressSanitizer and
# UndefinedBehaviorSanitizer, with line tables for the stacks of their
# reports; the functions fuzz/coverage_ignore.txt names have no coverage.
# Nothing here is built when clang is missing.

find_program(QV_CLANGXX NAMES clang++ clang++-14)
if(NOT QV_CLANGXX)
  message(STATUS "clang++ not found: the libFuzzer programs are not built")
  return()
endif()

set(QV_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
# The functions without coverage: fuzz/coverage_ignore.txt in every program,
# and fuzz/coverage_ignore_client.txt besides in the objects of the programs
# over the whole client. Every object also includes a line naming the lists'
# digests, so that a compiler cache, which knows the flags and not the
# lists' content, makes the objects again when a list changes.
set(qv_coverage_ignore ${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
set(qv_coverage_ignore_client ${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore_client.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qv_coverage_ignore} ${qv_coverage_ignore_client})
file(MD5 ${qv_coverage_ignore} qv_coverage_ignore_digest)
file(MD5 ${qv_coverage_ignore_client} qv_coverage_ignore_client_digest)
set(qv_coverage_ignore_line ${QV_FUZZ_DIR}/coverage_ignore.h)
file(CONFIGURE OUTPUT ${qv_coverage_ignore_line}
     CONTENT "#ident \"coverage ignore lists ${qv_coverage_ignore_digest} ${qv_coverage_ignore_client_digest}\"\n")
set(qv_fuzz_flags -std=c++20 -O1 -gline-tables-only -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link,address,undefined
                  -fsanitize-coverage-ignorelist=${qv_coverage_ignore} -include ${qv_coverage_ignore_line}
                  -I${PROJECT_SOURCE_DIR})
# The backends' headers, as the client library compiles with them.
foreach(module CARES SDL2_MIXER SDL2_DISPLAY GSTREAMER WEBKIT ALSA)
  list(APPEND qv_fuzz_flags ${${module}_CFLAGS})
endforeach()
list(REMOVE_DUPLICATES qv_fuzz_flags)
set(qv_fuzz_libs)
foreach(module CARES SDL2_MIXER SDL2_DISPLAY GSTREAMER WEBKIT ALSA)
  list(APPEND qv_fuzz_libs ${${module}_LDFLAGS})
endforeach()
list(APPEND qv_fuzz_libs -l${CMAKE_DL_LIBS})

# The object of one source file, compiled once for every program that needs
# it: its path in OUT. With CLIENT, for the programs over the whole client
# (fuzz/coverage_ignore_client.txt as well), in a folder of its own.
function(qv_fuzz_object source out)
  cmake_parse_arguments(PARSE_ARGV 2 arg "CLIENT" "" "")
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
  if(rel MATCHES "^\\.\\./")  # a generated source of the build tree
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${source})
    set(rel "build/${rel}")
  endif()
  set(flags ${qv_fuzz_flags})
  set(lists ${qv_coverage_ignore})
  set(object ${QV_FUZZ_DIR}/obj/${rel}.o)
  if(arg_CLIENT)
    list(APPEND flags -fsanitize-coverage-ignorelist=${qv_coverage_ignore_client})
    list(APPEND lists ${qv_coverage_ignore_client})
    set(object ${QV_FUZZ_DIR}/obj/client/${rel}.o)
  endif()
  get_property(done GLOBAL PROPERTY "qv_fuzz_object:${object}")
  if(NOT done)
    set_property(GLOBAL PROPERTY "qv_fuzz_object:${object}" TRUE)
    get_filename_component(folder ${object} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} ${QV_CLANGXX} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source} ${lists}
      DEPFILE ${object}.d
      COMMENT "Compiling ${rel} for the fuzzers"
      VERBATIM COMMAND_EXPAND_LISTS)
  endif()
  set(${out} ${object} PARENT_SCOPE)
endfunction()

# qv_fuzzer(NAME [CLIENT] SOURCES... [LIBS FLAGS...]): the program
# <build>/fuzz/NAME_fuzzer from fuzz/NAME_fuzz.cpp and SOURCES, linked with
# FLAGS, and the target NAME_fuzzer that builds it; CLIENT for a program over
# the whole client.
function(qv_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CLIENT" "" "LIBS")
  set(client)
  if(arg_CLIENT)
    set(client CLIENT)
  endif()
  set(objects)
  foreach(source ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp ${arg_UNPARSED_ARGUMENTS})
    qv_fuzz_object(${source} object ${client})
    list(APPEND objects ${object})
  endforeach()
  set(program ${QV_FUZZ_DIR}/${name}_fuzzer)
  add_custom_command(
    OUTPUT ${program}
    COMMAND ${QV_CLANGXX} -fsanitize=fuzzer,address,undefined ${objects} ${arg_LIBS} -o ${program}
    DEPENDS ${objects}
    COMMENT "Linking the ${name} fuzzer"
    VERBATIM COMMAND_EXPAND_LISTS)
  add_custom_target(${name}_fuzzer ALL DEPENDS ${program})
endfunction()

# The readers that stand alone: the INI file (its keys and its section
# store) with the GBK codec, WAV files, GIF pictures.
qv_fuzzer(ini ${PROJECT_SOURCE_DIR}/platform/text/profile.cpp ${PROJECT_SOURCE_DIR}/platform/text/section_store.cpp
          ${PROJECT_SOURCE_DIR}/platform/text/gbk.cpp)
qv_fuzzer(wav ${PROJECT_SOURCE_DIR}/platform/media/wav.cpp)
file(GLOB qv_gif_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/controls/anigif/gif_*.cpp)
qv_fuzzer(anigif ${PROJECT_SOURCE_DIR}/platform/media/gdi_surface.cpp ${PROJECT_SOURCE_DIR}/platform/os/zeroed_pages.cpp
          ${qv_gif_sources})
# The targets over the whole client library (the embedded picture pack and
# the leak checker's suppressions included). The library's sources compile
# four to a step, as the library itself does (CMakeLists.txt), through files
# that include them; the ones the library compiles alone stay alone.
set(qv_fuzz_client_sources)
set(qv_fuzz_batch)
set(qv_fuzz_in_batch 0)
set(qv_fuzz_unity_sources ${qv_sources})
list(REMOVE_ITEM qv_fuzz_unity_sources ${QV_UNITY_ALONE})
list(LENGTH qv_fuzz_unity_sources qv_fuzz_left)
foreach(source ${qv_fuzz_unity_sources})
  string(APPEND qv_fuzz_batch "#include \"${source}\"\n")
  math(EXPR qv_fuzz_in_batch "${qv_fuzz_in_batch} + 1")
  math(EXPR qv_fuzz_left "${qv_fuzz_left} - 1")
  if(qv_fuzz_in_batch EQUAL 4 OR qv_fuzz_left EQUAL 0)
    list(LENGTH qv_fuzz_client_sources qv_fuzz_batches)
    set(unity ${QV_FUZZ_DIR}/unity/client_${qv_fuzz_batches}.cpp)
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(GENERATE OUTPUT ${unity} CONTENT "${qv_fuzz_batch}")
    list(APPEND qv_fuzz_client_sources ${unity})
    set(qv_fuzz_batch)
    set(qv_fuzz_in_batch 0)
  endif()
endforeach()
foreach(name frames plugin video settings history)
  qv_fuzzer(${name} CLIENT ${qv_fuzz_client_sources} ${QV_UNITY_ALONE} ${QV_PICTURE_PACK_SOURCE}
            ${PROJECT_SOURCE_DIR}/platform/media/lsan_suppressions.cpp LIBS ${qv_fuzz_libs})
endforeach()
