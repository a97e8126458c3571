# One CTest test per GoogleTest suite of a test program, named <program's folder>/<suite>.  Every test of the suite runs in one
# process (the suite's fixtures and the process-wide caches they fill serve all of its tests);
# starting an instrumented program costs a tenth to a quarter of a second, and there are four
# times as many tests as suites.
#
# The suites are listed when CTest runs (the program is asked with --gtest_list_tests, again only
# after it was rebuilt), so a suite added to the sources needs no new configure step.  Each suite
# writes its GoogleTest report to CARDIVEX_TEST_REPORTS/<program>/<suite>.xml, from which
# scripts/test.sh counts the tests.
#
# SHARDS names the longest suites as SUITE=N: each runs as N CTest tests side by side,
# "<folder>/<suite>:<i>of<N>", every one a share of the suite's tests (GoogleTest's sharding, so
# that each test runs once), and these start before the other tests (N may be 1: started first,
# not split).  The suite's tests then share a process per share.
#   cardivex_add_suite_tests(TARGET [ENVIRONMENT var=value ...] [SHARDS suite=count ...])
function(cardivex_add_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT;SHARDS")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(report_dir "${CMAKE_BINARY_DIR}/test-reports/${target}")
  string(REGEX REPLACE "^test_" "" prefix "${target}")
  string(REPLACE ";" "\\;" environment "${arg_ENVIRONMENT}")
  file(GENERATE OUTPUT "${include_file}" CONTENT "
set(program \"$<TARGET_FILE:${target}>\")
set(list_file \"${list_file}\")
if(NOT EXISTS \"\${program}\")
  add_test(${target}_NOT_BUILT \"${target}_NOT_BUILT\")
  return()
endif()
if(NOT EXISTS \"\${list_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${list_file}\")
  execute_process(COMMAND \"\${program}\" --gtest_list_tests OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    add_test(${target}_LIST_FAILED \"\${program}\" --gtest_list_tests)
    return()
  endif()
  file(WRITE \"\${list_file}\" \"\${listing}\")
endif()
file(STRINGS \"\${list_file}\" lines)
set(shards \"${arg_SHARDS}\")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in a dot (a comment may follow).
  if(line MATCHES \"^([^ #][^ ]*)\\\\.( |$)\")
    set(suite \"\${CMAKE_MATCH_1}\")
    string(REPLACE \"/\" \"_\" report \"\${suite}\")
    set(count 0)
    foreach(shard IN LISTS shards)
      if(shard MATCHES \"^(.+)=([0-9]+)$\" AND CMAKE_MATCH_1 STREQUAL suite)
        set(count \${CMAKE_MATCH_2})
      endif()
    endforeach()
    if(count EQUAL 0)
      add_test(\"${prefix}/\${suite}\" \"\${program}\" \"--gtest_filter=\${suite}.*\")
      set_tests_properties(\"${prefix}/\${suite}\" PROPERTIES ENVIRONMENT
        \"${environment};GTEST_OUTPUT=xml:${report_dir}/\${report}.xml\")
    elseif(count EQUAL 1)
      add_test(\"${prefix}/\${suite}\" \"\${program}\" \"--gtest_filter=\${suite}.*\")
      set_tests_properties(\"${prefix}/\${suite}\" PROPERTIES COST 1000 ENVIRONMENT
        \"${environment};GTEST_OUTPUT=xml:${report_dir}/\${report}.xml\")
    else()
      foreach(index RANGE 1 \${count})
        math(EXPR shard_index \"\${index} - 1\")
        set(name \"${prefix}/\${suite}:\${index}of\${count}\")
        add_test(\"\${name}\" \"\${program}\" \"--gtest_filter=\${suite}.*\")
        set_tests_properties(\"\${name}\" PROPERTIES COST 1000 ENVIRONMENT
          \"${environment};GTEST_TOTAL_SHARDS=\${count};GTEST_SHARD_INDEX=\${shard_index};GTEST_OUTPUT=xml:${report_dir}/\${report}:\${index}of\${count}.xml\")
      endforeach()
    endif()
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
