# kvx_unity_sources(<out-var> <name> <sources...>): with KVX_UNITY, the sources compiled as
# batches of KVX_UNITY_BATCH, each a generated file that includes its sources by paths relative
# to itself. (CMake's own unity files include absolute paths, so a clone in another folder
# would miss the compiler cache on every batch.) Without KVX_UNITY, the sources as they are.
function(kvx_unity_sources out name)
  if(NOT KVX_UNITY)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.unity)
  set(cpp ${ARGN})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  set(other ${ARGN})
  list(FILTER other EXCLUDE REGEX "\\.cpp$")
  set(batches "")
  set(text "")
  set(count 0)
  set(index 0)
  list(LENGTH cpp total)
  foreach(src IN LISTS cpp)
    file(RELATIVE_PATH rel ${dir} ${src})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR total "${total} - 1")
    if(count EQUAL KVX_UNITY_BATCH OR total EQUAL 0)
      set(batch ${dir}/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}")
      list(APPEND batches ${batch})
      math(EXPR index "${index} + 1")
      set(text "")
      set(count 0)
    endif()
  endforeach()
  # The sources stay in the target, not compiled, so tools still list them.
  if(cpp)
    set_source_files_properties(${cpp} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  set(${out} ${batches} ${cpp} ${other} PARENT_SCOPE)
endfunction()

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
  kvx_unity_sources(srcs ${target} ${srcs})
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
  # Programs that link the web engine or the desktop window run under a virtual display when
  # none is set, so their tests run (under AddressSanitizer too). Not in the thread sanitizer
  # build, which has neither's tests.
  set(kvx_test_launcher "")
  foreach(displayed kvx_web kvx_desktop)
    if(NOT KVX_SANITIZER STREQUAL "thread" AND (target STREQUAL displayed OR displayed IN_LIST ARG_DEPS OR displayed IN_LIST ARG_TEST_DEPS))
      set(kvx_test_launcher ${CMAKE_SOURCE_DIR}/cmake/kvx_display_launcher.sh)
    endif()
  endforeach()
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
  kvx_unity_sources(test_srcs ${name} ${ARGN})
  add_executable(${name} ${test_srcs} ${folder_src})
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
    # a process, more than most tests: the program runs once, whole, as one ctest test. Its
    # cases run in a new order each time, so a case that leans on another's leftovers fails
    # here; the program prints the seed, which replays the order (docs/ci.md).
    add_test(NAME ${name} COMMAND ${name} --gtest_shuffle)
    set_tests_properties(${name} PROPERTIES LABELS "${label}" TIMEOUT 1500
      ENVIRONMENT "KVX_SOURCE_DIR=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS "${label}" ENVIRONMENT "KVX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
  set_property(GLOBAL APPEND PROPERTY KVX_TEST_PROGRAMS ${name})
endfunction()
