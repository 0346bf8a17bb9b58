# TELVIRA_SANITIZE: builds every target of the tree with the given sanitizers, for example
# -DTELVIRA_SANITIZE=address,undefined or -DTELVIRA_SANITIZE=thread. Any report ends the program
# with a failure (UBSan does not recover), so a test that triggers one fails.
set(TELVIRA_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")

if(TELVIRA_SANITIZE)
  if(TELVIRA_SANITIZE MATCHES "thread" AND TELVIRA_SANITIZE MATCHES "address")
    message(FATAL_ERROR "TELVIRA_SANITIZE: thread cannot be combined with address")
  endif()
  set(sanitize_flags -fsanitize=${TELVIRA_SANITIZE} -fno-omit-frame-pointer)
  if(TELVIRA_SANITIZE MATCHES "undefined")
    # An out-of-range conversion from floating point is undefined too, but not in "undefined".
    list(APPEND sanitize_flags -fsanitize=float-cast-overflow
         -fno-sanitize-recover=undefined,float-cast-overflow)
  endif()
  add_compile_options(${sanitize_flags})
  # For the few tests whose margins or checks differ in an instrumented build (GCC and clang name
  # their own sanitizer macros differently).
  add_compile_definitions(TELVIRA_SANITIZED=1)
  # -O1 and line tables only: the sanitizers' own advice for readable reports, and it halves the
  # build of these trees (they come after the build type's flags, so they win).
  add_compile_options(-O1 -g1)
  # GCC's uninitialized-use analysis is unreliable with ASan's instrumentation (it flags
  # std::regex and std::function internals); the plain build keeps the warning.
  if(TELVIRA_SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(${sanitize_flags})
  message(STATUS "Sanitizers: ${TELVIRA_SANITIZE}")
endif()

# Tests run slower under the sanitizers (ThreadSanitizer most): their time limits scale with it.
# telvira_scaled_timeout(OUT SECONDS): SECONDS for this build.
set(TELVIRA_TEST_TIME_SCALE 1)
if(TELVIRA_SANITIZE)
  set(TELVIRA_TEST_TIME_SCALE 3)
endif()
function(telvira_scaled_timeout out seconds)
  math(EXPR scaled "${seconds} * ${TELVIRA_TEST_TIME_SCALE}")
  set(${out} ${scaled} PARENT_SCOPE)
endfunction()
