# telvira_unit_test(NAME SOURCES...): a headless GoogleTest executable, one CTest test per case.
function(telvira_unit_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE telvira_core telvira_test_support GTest::gtest
                        GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TELVIRA_ASSETS="${CMAKE_SOURCE_DIR}/tests/assets")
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
  separate_arguments(lab_list UNIX_COMMAND "${lab_args}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/lab/with-lab ${lab_list}
                   --phonesim $<TARGET_FILE:phonesim> -- $<TARGET_FILE:${name}>)
  telvira_scaled_timeout(timeout 900)
  set_tests_properties(${name} PROPERTIES LABELS lab SKIP_RETURN_CODE 77 TIMEOUT ${timeout})
endfunction()
