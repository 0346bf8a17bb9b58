# telvira_test_pch(TARGET PCH_TARGET): TARGET's test sources use the precompiled GoogleTest
# header of PCH_TARGET (a target with the same flags: tests/CMakeLists.txt). Only a source that
# includes GoogleTest or defines tests with it takes the header, so the header brings no source
# anything it does not already include itself; the others compile as they are. Runs once the
# whole project is read (tests registered before tests/, as phonesim's are, take it too).
function(telvira_test_pch target pch_target)
  if(TELVIRA_PCH)
    # (A deferred call reads its arguments' variables when it runs: the names go in as text.)
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL \
                   telvira_use_test_pch [[${target}]] [[${pch_target}]])")
  endif()
endfunction()

function(telvira_use_test_pch target pch_target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    set(uses_gtest "")
    if(path MATCHES "\\.cpp$" AND EXISTS ${path})
      file(STRINGS ${path} uses_gtest LIMIT_COUNT 1
           REGEX "^#include <gtest/gtest.h>|^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    endif()
    if(NOT uses_gtest)
      set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  target_precompile_headers(${target} REUSE_FROM ${pch_target})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC does not keep a header's "#pragma GCC diagnostic" in a precompiled header, so the
    # warnings libstdc++ turns off around its string copies (known false alarms of GCC 12 on
    # std::string's operator+) would come back in every source that takes it. Set for the whole
    # target, not per source: a source with options of its own is left out of the unity batches.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread)
  endif()
endfunction()

# telvira_unit_test(NAME SOURCES...): a headless GoogleTest executable, one CTest test per case.
function(telvira_unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE telvira_core telvira_test_support GTest::gtest
                        GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TELVIRA_ASSETS="${CMAKE_SOURCE_DIR}/tests/assets")
  telvira_test_pch(${name} telvira_test_pch)
  telvira_scaled_timeout(timeout 120)
  gtest_discover_tests(${name} DISCOVERY_MODE POST_BUILD
                       PROPERTIES LABELS unit TIMEOUT ${timeout})
endfunction()

# telvira_lab_test(NAME PHONES SOURCES...): a GoogleTest executable run inside the network lab
# (tool namespace) with phonesim serving the phones given by the lab options in PHONES
# (for example "--phones 192.168.1.101-192.168.1.130"). Without root it is reported as skipped.
function(telvira_lab_test name lab_args)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE telvira_core telvira_test_support GTest::gtest
                        GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TELVIRA_ASSETS="${CMAKE_SOURCE_DIR}/tests/assets")
  telvira_test_pch(${name} telvira_test_pch)
  separate_arguments(lab_list UNIX_COMMAND "${lab_args}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/lab/with-lab ${lab_list}
                   --phonesim $<TARGET_FILE:phonesim> -- $<TARGET_FILE:${name}>)
  telvira_scaled_timeout(timeout 900)
  # The lab programs are the longest tests: started first, they do not leave a long tail.
  set_tests_properties(${name} PROPERTIES LABELS lab SKIP_RETURN_CODE 77 TIMEOUT ${timeout}
                       COST ${timeout})
endfunction()
