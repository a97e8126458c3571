# Unity builds (CARDIVEX_UNITY_BUILD): a target's .cpp files are compiled a few at a time as one
# translation unit, so that the headers they share are parsed, and the inline code and templates
# they share are instantiated, optimised and instrumented, once per group instead of once per file.
# cmake/unity_groups.py forms the groups when CMake configures: a file joins a group only where
# no earlier file declares a name of its own that the file declares or takes from its headers; a
# file whose using-directives would reach into the files after it only ends a group, and one whose
# macros would is compiled alone (see the script).  New files are read the same way: nothing is
# listed by hand.  The sources and the headers they include are configure dependencies, so that an
# edited file is grouped again before it is compiled.
option(CARDIVEX_UNITY_BUILD "Compile each target's sources a few files at a time (the default of the sanitizer build and of scripts/read-cards.sh)" OFF)
set(CARDIVEX_UNITY_GROUP_SIZE 8 CACHE STRING "Source files one unity translation unit holds at most")

if(CARDIVEX_UNITY_BUILD)
  find_program(CARDIVEX_PYTHON3 python3)
  if(NOT CARDIVEX_PYTHON3)
    message(WARNING "python3 not found: the unity build is off")
    set(CARDIVEX_UNITY_BUILD OFF)
  endif()
endif()

#   cardivex_unity_build(TARGET...)
# Marks the targets' own .cpp files for grouping; cardivex_unity_groups() groups them.
function(cardivex_unity_build)
  if(CARDIVEX_UNITY_BUILD)
    set_property(GLOBAL APPEND PROPERTY CARDIVEX_UNITY_TARGETS ${ARGN})
  endif()
endfunction()

#   cardivex_unity_groups(INCLUDE_DIRS dir...)
# Groups the sources of every marked target in one run of the script (called once, after the
# targets are defined); INCLUDE_DIRS are the folders quoted includes are found in.
function(cardivex_unity_groups)
  get_property(targets GLOBAL PROPERTY CARDIVEX_UNITY_TARGETS)
  if(NOT CARDIVEX_UNITY_BUILD OR NOT targets)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "INCLUDE_DIRS")
  set(folder "${CMAKE_BINARY_DIR}/unity")
  set(target_sources_list "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      string(APPEND target_sources_list "${target};${source}\n")
    endforeach()
  endforeach()
  file(MAKE_DIRECTORY "${folder}")
  file(WRITE "${folder}/targets.txt" "${target_sources_list}")
  execute_process(COMMAND ${CARDIVEX_PYTHON3} ${CMAKE_SOURCE_DIR}/cmake/unity_groups.py
                          --read "${folder}/read.txt" --cache "${folder}/scans.json" "${folder}/groups.txt"
                          ${CARDIVEX_UNITY_GROUP_SIZE} "${arg_INCLUDE_DIRS}" "${folder}/targets.txt"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/unity_groups.py failed")
  endif()
  file(STRINGS "${folder}/groups.txt" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^;]+);([0-9]+);(.+)$")
      set_property(SOURCE "${CMAKE_MATCH_3}" TARGET_DIRECTORY ${CMAKE_MATCH_1}
                   PROPERTY UNITY_GROUP "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
    endif()
  endforeach()
  foreach(target IN LISTS targets)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endforeach()
  file(STRINGS "${folder}/read.txt" read)
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${read} ${CMAKE_SOURCE_DIR}/cmake/unity_groups.py)
endfunction()
