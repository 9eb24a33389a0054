# Run by ctest (see GTestSuites.cmake): lists the suites of ${program} and
# writes ${tests_file}, which adds one test per suite and names them all in
# ${target}_TESTS. A program that cannot list its tests gets one test that
# fails with the reason, so a broken build never passes as "no tests".
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(COMMAND "${program}" --gtest_list_tests
  WORKING_DIRECTORY "${working_dir}"
  TIMEOUT 60
  RESULT_VARIABLE result
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)

set(content "")
set(names "")
if(NOT result EQUAL 0)
  string(REPLACE "\n" " " errors "${errors}")
  set(name "${prefix}listing")
  string(APPEND content "add_test([==[${name}]==] \"${CMAKE_COMMAND}\" -E false)\n")
  message(WARNING "${program} --gtest_list_tests failed (${result}): ${errors}")
  list(APPEND names "${name}")
  file(WRITE "${tests_file}.failed" "${errors}\n")
else()
  file(REMOVE "${tests_file}.failed")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends with a dot, perhaps
    # followed by a comment naming a type parameter; test lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(name "${prefix}${suite}")
      string(APPEND content "add_test([==[${name}]==] \"${program}\" [==[--gtest_filter=${suite}.*]==])\n")
      if(timeout)
        string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout})\n")
      endif()
      string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==])\n")
      list(APPEND names "${name}")
    endif()
  endforeach()
endif()
string(APPEND content "set(${target}_TESTS [==[${names}]==])\n")
file(WRITE "${tests_file}" "${content}")
