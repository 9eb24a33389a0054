# One CTest test per GoogleTest suite of a test program.
#
# A test process under the sanitizers costs about half a second before its
# first assertion (loading, relocating and registering a large program, the
# leak scan at exit), more than most tests themselves. Running each suite in
# one process keeps ctest's parallelism and its filters (-R, -L) while paying
# that cost a few hundred times instead of more than a thousand. A single test
# still runs alone with the program's --gtest_filter.
#
# vorrak_add_gtest_suites(<target> PREFIX <prefix> PROPERTIES_FILE <file>)
#   registers, when ctest runs, <prefix><Suite> for every suite the built
#   program lists; <file> is included afterwards with ${<target>_TESTS} naming
#   them, to set their properties.

set(VORRAK_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesList.cmake)

function(vorrak_add_gtest_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;PROPERTIES_FILE;TIMEOUT" "")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  # The list is made again when the program is newer than it, or when the last
  # listing failed (a program still being linked, say).
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"set(program \"$<TARGET_FILE:${target}>\")
set(tests_file \"${base}_tests.cmake\")
if(NOT EXISTS \"\${tests_file}\" OR NOT \"\${tests_file}\" IS_NEWER_THAN \"\${program}\" OR
   EXISTS \"\${tests_file}.failed\")
  set(target \"${target}\")
  set(prefix \"${arg_PREFIX}\")
  set(timeout \"${arg_TIMEOUT}\")
  set(working_dir \"${CMAKE_CURRENT_BINARY_DIR}\")
  include(\"${VORRAK_GTEST_SUITES_SCRIPT}\")
endif()
include(\"\${tests_file}\")
include(\"${arg_PROPERTIES_FILE}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
