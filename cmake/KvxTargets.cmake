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
  # A source with options of its own (set before the target is made) is compiled alone.
  foreach(src IN LISTS cpp)
    get_source_file_property(own ${src} COMPILE_OPTIONS)
    if(own)
      list(REMOVE_ITEM cpp ${src})
      list(APPEND other ${src})
    endif()
  endforeach()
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
#                    [SANITIZE ALL | SANITIZE <test files...>] [THREADS [<test files...>]])
# One library per folder: every *.cpp of the folder (not recursing) except *_test.cpp;
# the *_test.cpp files form one test program <target>_tests run by ctest, labelled <target>.
#
# SANITIZE says what of the test program the CI's sanitizer build runs: ALL of it (code that
# parses outside input or handles memory by hand), or only the listed test files (a screen
# library's parsing and data tests). Without it the folder's tests are not part of that build.
# THREADS puts the whole test program in the ThreadSanitizer build (code that shares state
# between queues: dispatch, sockets, channels, the messaging engine and storage); with test
# files after it, only those (a folder whose other tests run on one thread: there the thread
# sanitizer sees nothing the address sanitizer's run does not).
# With KVX_SANITIZE_SET=all every test program is built whole under the sanitizer.
function(kvx_folder_library target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;TEST_DEPS;SANITIZE;THREADS" ${ARGN})
  set(thread_set OFF)
  if("THREADS" IN_LIST ARGN)
    set(thread_set ON)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(REMOVE_ITEM srcs ${tests})
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  kvx_unity_sources(srcs ${target} ${srcs})
  if(KVX_SHARED_LIBS)
    # A shared library for the test programs, the tools and the benchmarks, each of which then
    # links only its own objects; a thin archive of the same objects (a list of their paths)
    # for the programs linked whole (KVX_STATIC_PROGRAMS). kvx_link_switch() points each
    # consumer at one of the two.
    add_library(${target} SHARED ${srcs})
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    # Every symbol a library uses is defined by it or by what it links: a call into a library
    # it does not link (a higher layer's) fails its own link, not a program's later. (Under
    # clang's sanitizers the libraries link its shared run-time: CMakeLists.txt.)
    target_link_options(${target} PRIVATE LINKER:-z,defs)
    # A link that fails on such a symbol says which library defines it and what the layer
    # rules make of that (a shell around the link: no cost when it passes).
    set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER sh ${CMAKE_SOURCE_DIR}/cmake/kvx_link_layers.sh
                 ${target} ${CMAKE_COMMAND} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    add_library(${target}_static STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${target}>)
    set_target_properties(${target}_static PROPERTIES OUTPUT_NAME ${target})
  else()
    add_library(${target} STATIC ${srcs})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${KVX_WARNINGS})
  if(KVX_COLD_FOLDERS_O1)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(cold IN LISTS KVX_COLD_FOLDERS)
      if(folder STREQUAL cold OR folder MATCHES "^${cold}/")
        # After the configuration's -O2 on the command line, so it wins.
        target_compile_options(${target} PRIVATE -O1)
      endif()
    endforeach()
  endif()
  if(KVX_FUZZ AND KVX_FUZZ_LIBS_O0)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(KVX_PCH)
    target_precompile_headers(${target} REUSE_FROM kvx_lib_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY KVX_LIBRARIES ${target})

  if(KVX_SANITIZE AND NOT KVX_SANITIZE_SET STREQUAL "all")
    if(KVX_SANITIZER STREQUAL "thread")
      if(NOT thread_set)
        set(tests "")
      elseif(ARG_THREADS)
        list(TRANSFORM ARG_THREADS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE tests)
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
  target_compile_options(${name} PRIVATE ${KVX_WARNINGS} ${KVX_TEST_CODE_OPTIONS})
  if(KVX_PCH)
    # The shared header (platform/testing) holds kvx_test_paths.h.
    target_precompile_headers(${name} REUSE_FROM kvx_test_pch)
  else()
    # The test sources only: the folder's name file, parsing them, took four seconds each.
    # clang's launcher takes the system ones of the list from its precompiled header.
    # (Joined: a source's options take no SHELL: group.)
    set(includes "")
    foreach(header IN LISTS KVX_TEST_PCH_HEADERS)
      string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${header}")
      list(APPEND includes "-include${header}")
    endforeach()
    set_property(SOURCE ${test_srcs} APPEND PROPERTY COMPILE_OPTIONS ${includes})
  endif()
  if(kvx_test_launcher)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${kvx_test_launcher})
  endif()
  if(KVX_SANITIZE OR KVX_COVERAGE)
    # A sanitizer's start-up (shadow memory, instrumented static set-up) costs up to a second
    # a process, more than most tests: the program runs once, whole, as one ctest test. Its
    # cases run in a new order each time, so a case that leans on another's leftovers fails
    # here; the program prints the seed, which replays the order (docs/ci.md). A coverage
    # build's process writes the counters of every library it loaded at its end: once a
    # program, not once a case.
    # A program whose cases mostly wait on child processes (kvx_test_shards set by its
    # folder) runs as that many ctest tests, each a share of its cases, side by side.
    # kvx_test_cost (set by its folder: about the seconds a run takes, a shard's for a sharded
    # one) starts the long programs first where ctest has no times of its own yet, as in a
    # fresh clone: started last, one alone drew out CI's test phases by minutes.
    set(cost 0)
    if(kvx_test_cost)
      set(cost ${kvx_test_cost})
    endif()
    if(kvx_test_shards)
      math(EXPR last_shard "${kvx_test_shards} - 1")
      foreach(shard RANGE ${last_shard})
        add_test(NAME ${name}_${shard} COMMAND ${name} --gtest_shuffle)
        set_tests_properties(${name}_${shard} PROPERTIES LABELS "${label}" TIMEOUT 1500 COST ${cost}
          ENVIRONMENT "KVX_SOURCE_DIR=${CMAKE_SOURCE_DIR};GTEST_TOTAL_SHARDS=${kvx_test_shards};GTEST_SHARD_INDEX=${shard}")
      endforeach()
    else()
      add_test(NAME ${name} COMMAND ${name} --gtest_shuffle)
      set_tests_properties(${name} PROPERTIES LABELS "${label}" TIMEOUT 1500 COST ${cost}
        ENVIRONMENT "KVX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS "${label}" ENVIRONMENT "KVX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
  set_property(GLOBAL APPEND PROPERTY KVX_TEST_PROGRAMS ${name})
endfunction()

# kvx_link_choice(<out> <item>): a link item that names a folder library, as the choice
# between its shared library and its static twin by the linking program's KVX_STATIC_LINK
# (in a target's usage requirements $<TARGET_PROPERTY:prop> reads the target being linked).
# Other items as they are.
function(kvx_link_choice out item)
  set(inner "${item}")
  set(link_only FALSE)
  if(inner MATCHES "^\\$<LINK_ONLY:([^$<>]*)>$")
    set(inner "${CMAKE_MATCH_1}")
    set(link_only TRUE)
  endif()
  if(inner IN_LIST kvx_switch_libs)
    set(item "$<IF:$<BOOL:$<TARGET_PROPERTY:KVX_STATIC_LINK>>,${inner}_static,${inner}>")
    if(link_only)
      set(item "$<LINK_ONLY:${item}>")
    endif()
  endif()
  set(${out} "${item}" PARENT_SCOPE)
endfunction()

# kvx_link_switch(): with KVX_SHARED_LIBS, after every target is defined (and the layers are
# checked on the links as written), rewrites each link to a folder library as a choice
# between the shared library and its static twin, gives each twin the usage requirements
# and links of its library, and marks KVX_STATIC_PROGRAMS to link the twins: those programs
# hold all their code and start without the build folder's libraries.
function(kvx_link_switch)
  if(NOT KVX_SHARED_LIBS)
    return()
  endif()
  get_property(kvx_switch_libs GLOBAL PROPERTY KVX_LIBRARIES)
  kvx_layers_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET" OR t MATCHES "_static$")
      continue()
    endif()
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_property(items TARGET ${t} PROPERTY ${prop})
      set(new "")
      foreach(item IN LISTS items)
        kvx_link_choice(item "${item}")
        list(APPEND new "${item}")
      endforeach()
      set_property(TARGET ${t} PROPERTY ${prop} "${new}")
      set(${prop}_${t} "${new}")
    endforeach()
  endforeach()
  foreach(lib IN LISTS kvx_switch_libs)
    set(twin ${lib}_static)
    # A static library's consumers link what it links, its private links too.
    set(links ${INTERFACE_LINK_LIBRARIES_${lib}})
    foreach(item IN LISTS LINK_LIBRARIES_${lib})
      if(NOT item MATCHES "^::@")
        list(APPEND links "$<LINK_ONLY:${item}>")
      endif()
    endforeach()
    set_property(TARGET ${twin} PROPERTY INTERFACE_LINK_LIBRARIES "${links}")
    foreach(prop INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                 INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_LINK_OPTIONS)
      get_property(value TARGET ${lib} PROPERTY ${prop})
      set_property(TARGET ${twin} PROPERTY ${prop} "${value}")
    endforeach()
  endforeach()
  foreach(p IN LISTS KVX_STATIC_PROGRAMS)
    if(TARGET ${p})
      set_target_properties(${p} PROPERTIES KVX_STATIC_LINK ON SKIP_BUILD_RPATH ON)
    endif()
  endforeach()
endfunction()

# kvx_lsan_defaults(): in an AddressSanitizer build, the leak checker's suppressions
# (tools/lsan.supp) built into every program as __lsan_default_suppressions, so they hold
# in a program run by hand as under ctest. In the program itself: the runtime, a shared
# library loaded first, keeps its own empty default over a definition in a library of ours.
function(kvx_lsan_defaults)
  if(NOT KVX_SANITIZE OR KVX_SANITIZER STREQUAL "thread")
    return()
  endif()
  set(supp ${CMAKE_SOURCE_DIR}/tools/lsan.supp)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${supp})
  file(STRINGS ${supp} lines REGEX "^[^#]")
  set(text "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    string(APPEND text "\n         \"${line}\\n\"")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kvx_lsan_defaults.cpp CONTENT
    "// Made by cmake/KvxTargets.cmake from tools/lsan.supp.\nextern \"C\" const char* __lsan_default_suppressions();\nextern \"C\" const char* __lsan_default_suppressions() {\n  return \"\"${text};\n}\n")
  add_library(kvx_lsan_defaults OBJECT ${CMAKE_BINARY_DIR}/kvx_lsan_defaults.cpp)
  kvx_layers_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${t} PRIVATE kvx_lsan_defaults)
    endif()
  endforeach()
endfunction()
