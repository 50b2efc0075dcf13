# kvx_folder_library(<target> [DEPS <targets...>] [TEST_DEPS <targets...>] [EXCLUDE <regex>]
#                    [SANITIZE ALL | SANITIZE <test files...>] [THREADS])
# One library per folder: every *.cpp of the folder (not recursing) except *_test.cpp;
# the *_test.cpp files form one test program <target>_tests run by ctest, labelled <target>.
#
# SANITIZE says what of the test program the CI's sanitizer build runs: ALL of it (code that
# parses outside input or handles memory by hand), or only the listed test files (a screen
# library's parsing and data tests). Without it the folder's tests are not part of that build.
# THREADS puts the whole test program in the ThreadSanitizer build (code that shares state
# between queues: dispatch, sockets, channels, the messaging engine and storage).
# With KVX_SANITIZE_SET=all every test program is built whole under the sanitizer.
function(kvx_folder_library target)
  cmake_parse_arguments(ARG "THREADS" "EXCLUDE" "DEPS;TEST_DEPS;SANITIZE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(REMOVE_ITEM srcs ${tests})
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${target} ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KVX_PCH)
    target_precompile_headers(${target} REUSE_FROM kvx_lib_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY KVX_LIBRARIES ${target})

  if(KVX_SANITIZE AND NOT KVX_SANITIZE_SET STREQUAL "all")
    if(KVX_SANITIZER STREQUAL "thread")
      if(NOT ARG_THREADS)
        set(tests "")
      endif()
    elseif(NOT ARG_SANITIZE)
      set(tests "")
    elseif(NOT ARG_SANITIZE STREQUAL "ALL")
      list(TRANSFORM ARG_SANITIZE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE tests)
    endif()
  endif()
  # Programs that link the web engine run under a virtual display when none is set. Not in
  # the sanitizer build: the engine does not run there (no display), its tests skip.
  set(kvx_test_launcher "")
  if(NOT KVX_SANITIZE AND (target STREQUAL "kvx_web" OR "kvx_web" IN_LIST ARG_DEPS OR "kvx_web" IN_LIST ARG_TEST_DEPS))
    set(kvx_test_launcher ${CMAKE_SOURCE_DIR}/cmake/kvx_display_launcher.sh)
  endif()
  if(tests)
    kvx_test_program(${target}_tests ${target} ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS})
  endif()
endfunction()

# kvx_test_program(<name> <label> <sources...>): a GoogleTest program on the shared test main.
# The source root and fixture folders are found at run time (kvx_test_paths.h), so test
# objects carry no absolute path and a clone in another folder hits the compiler cache.
function(kvx_test_program name label)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(folder_src ${CMAKE_CURRENT_BINARY_DIR}/${name}_folder.cpp)
  file(CONFIGURE OUTPUT ${folder_src} CONTENT
    "namespace kvx::testing { extern const char* const kTestFolder; const char* const kTestFolder = \"${folder}\"; }\n")
  add_executable(${name} ${ARGN} ${folder_src})
  target_link_libraries(${name} PRIVATE kvx_testing GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(KVX_PCH)
    # The shared header (platform/testing) holds kvx_test_paths.h.
    target_precompile_headers(${name} REUSE_FROM kvx_test_pch)
  else()
    target_compile_options(${name} PRIVATE "SHELL:-include kvx_test_paths.h")
  endif()
  if(kvx_test_launcher)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${kvx_test_launcher})
  endif()
  if(KVX_SANITIZE)
    # A sanitizer's start-up (shadow memory, instrumented static set-up) costs up to a second
    # a process, more than most tests: the program runs once, whole, as one ctest test.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${label}" TIMEOUT 1500
      ENVIRONMENT "KVX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS "${label}" ENVIRONMENT "KVX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
  set_property(GLOBAL APPEND PROPERTY KVX_TEST_PROGRAMS ${name})
endfunction()
