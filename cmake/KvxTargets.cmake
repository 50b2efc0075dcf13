# kvx_folder_library(<target> [DEPS <targets...>] [EXCLUDE <regex>])
# One library per folder: every *.cpp of the folder (not recursing) except *_test.cpp;
# the *_test.cpp files form one test program <target>_tests run by ctest.
function(kvx_folder_library target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;TEST_DEPS" ${ARGN})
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
  set_property(GLOBAL APPEND PROPERTY KVX_LIBRARIES ${target})
  if(tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} kvx_testing GTest::gtest GTest::gmock)
    target_compile_options(${target}_tests PRIVATE -Wall -Wextra)
    target_compile_definitions(${target}_tests PRIVATE
      KVX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
      KVX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${target}" ENVIRONMENT "KVX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
