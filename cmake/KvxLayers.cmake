# The layers of the code base, lowest first, and the configure-time check that keeps the
# libraries in them.
#
# A target belongs to the layer named by the first part of its folder's path (kvxbase/...,
# class/...), so a new folder needs no entry here. Layers on one line stand beside each
# other: the messaging stack is a column of its own next to the base library, and neither
# uses the other. A layer with a KVX_LAYER_ORDER_<layer> list is cut further by the second
# part of the path, the same way (see class/ below).
#
# What the check enforces, on every target of the build (libraries and programs):
# - a product target links only its own layer and the layers below it, and never a test peer;
# - a test peer (tools/) links only platform stand-ins, test peers and third-party libraries,
#   so it stays independent of the code it tests;
# - a test program may link test peers besides its own layer and those below;
# - the libraries have no cycle, within a layer either.
# The same rules hold for the includes: every source and header of a folder (its *_test files
# as its test program's) may include only headers its folder could link, so a header-only use
# of a higher layer through the shared platform/ include path is refused too (checked at
# configure time and again by the build when a file changes: cmake/KvxLayersIncludes.cmake).
# Targets outside these folders (bench/, third-party and imported targets) are not checked.
set(KVX_LAYER_ORDER
  "platform"            # stand-ins of the phone's platform
  "kvxbase JQIMSDK"     # the base library; the messaging stack beside it
  "frameworks"          # account session, widgets, quote records
  "class"               # screens, router, application object
  "app"                 # the program
  "tools"               # test peers (simulators) that test programs run against
)
# The sub-layers of class/, lowest first, by the folder below class/. A word "name=a,b" is one
# sub-layer made of several folders, which use each other freely. A folder of class/ that is
# listed nowhere stands on top of them all, in a column of its own: it may use every listed
# sub-layer and none of them may use it (a new screen folder that only the app opens needs no
# entry). Where a lower sub-layer needs a screen of a higher one, it makes it by its
# registered name (kvxCreateObject), and the higher one registers it at start-up.
set(KVX_LAYER_ORDER_class
  "kvxBaseVC"                   # the screen base every screen builds on
  "kvxSysterm camera im news"   # the router; account opening (camera, ID card, video witness);
                                # the messaging screens; the news module
  "kvxWeb"                      # hybrid pages and the local bridge (they open the camera)
  "brokerage"                   # the brokerage home and its page openers (the stock detail's
                                # bar opens its partner pages through them)
  "quotes=kvxHQ,kvxGSXQ"        # quote home, lists, stock detail, level 2, watch list
  "trade kvxShare kvxInit kvxMenu kvxSetting"
                                # trade (its option form shows quote lists), sharing, start-up,
                                # the more menu, settings
)
# The order inside a folder of libraries, lowest first, by the library's path below it (a
# word names a folder and everything below it; "." the folder itself). A library links only
# the libraries of its own word and of the lines below its own; words on one line stand beside
# each other and use neither the other; a library under no word stands on top, in a column of
# its own. The orders are the ones today's links follow.
set(KVX_INNER_LAYERS platform kvxbase/Classes JQIMSDK frameworks class/trade class/kvxHQ class/im)
set(KVX_INNER_ORDER_platform
  "dispatch"                    # queues, timers, the clock
  "foundation"                  # values, files, preferences, logs
  "graphics security testing"   # drawing; keychain and crypto; the tests' shared main
  "device net"                  # screen, input and device facts; sockets and HTTP
  "ui mqtt xmpp"                # views and controls; the messaging protocols
  "desktop web kits"            # the window; the web engine; the vendors' kits
)
set(KVX_INNER_ORDER_kvxbase/Classes kvxExtension kvxOthers kvxCrypto kvxSocket kvxServer)
set(KVX_INNER_ORDER_JQIMSDK base util model db core http push)
set(KVX_INNER_ORDER_frameworks
  "kvxHqBase/userinfo"          # the account session
  "kvxControl"                  # widgets
  "kvxHqBase/kvxHQObj"          # quote records and their channels
)
set(KVX_INNER_ORDER_class/trade
  "base"                        # the trade screen base, the outcome check, the function table
  "login query"                 # logins; queries and lists
  "order bank"                  # order forms; bank transfers
  "home option followtrade special margin"
                                # the trade home and the forms built on orders and queries
)
set(KVX_INNER_ORDER_class/kvxHQ "userstock search" "detail" "market")
set(KVX_INNER_ORDER_class/im "base" "chat" ".")
set(KVX_TEST_PEER_LAYER "tools")
# Headers of the app that a test peer may include: tables of the protocol, without
# dependencies (they include no header of the project), so the demo server speaks by the
# numbers the app sends and links nothing of it.
set(KVX_PEER_SHARED_HEADERS
  "kvxbase/Classes/kvxSocket/kvxTradeFunctions.h"
)
set(KVX_PLATFORM_LAYER "platform")

# kvx_layer_sub_of(<layer> <rest> <out-layer> <out-rank>): the sub-layer of a folder inside a
# layer that has a KVX_LAYER_ORDER_<layer> list (<rest>: the path below the layer's folder)
# and its position in that list; unlisted folders one past the end.
function(kvx_layer_sub_of layer rest out_layer out_rank)
  string(REGEX REPLACE "/.*" "" second "${rest}")
  set(found "")
  set(rank "")
  set(i 0)
  foreach(entry IN LISTS KVX_LAYER_ORDER_${layer})
    string(REPLACE " " ";" words "${entry}")
    foreach(word IN LISTS words)
      string(REGEX REPLACE "=.*" "" name "${word}")
      set(folders "${name}")
      if(word MATCHES "=(.*)")
        string(REPLACE "," ";" folders "${CMAKE_MATCH_1}")
      endif()
      if(NOT second STREQUAL "" AND second IN_LIST folders)
        set(found "${layer}/${name}")
        set(rank ${i})
      endif()
    endforeach()
    math(EXPR i "${i} + 1")
  endforeach()
  if(found STREQUAL "")
    set(found "${layer}/${second}")
    set(rank ${i})
  endif()
  set(${out_layer} "${found}" PARENT_SCOPE)
  set(${out_rank} "${rank}" PARENT_SCOPE)
endfunction()

# kvx_layer_of(<folder> <out-layer> <out-rank>): the layer of a folder (a path relative to
# the source root) and its position in the order; both empty for a folder outside them.
# Inside a layer cut into sub-layers the layer is "<layer>/<sub-layer>" and the position
# counts the sub-layers too, so the same comparisons hold at both levels.
function(kvx_layer_of folder out_layer out_rank)
  string(REGEX REPLACE "/.*" "" top "${folder}")
  set(layer "")
  set(rank "")
  set(i 0)
  foreach(entry IN LISTS KVX_LAYER_ORDER)
    string(REPLACE " " ";" names "${entry}")
    if(top IN_LIST names)
      set(layer "${top}")
      math(EXPR rank "${i} * 1000")
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  if(NOT layer STREQUAL "" AND DEFINED KVX_LAYER_ORDER_${layer})
    set(rest "")
    if(folder MATCHES "^[^/]+/(.*)")
      set(rest "${CMAKE_MATCH_1}")
    endif()
    kvx_layer_sub_of(${layer} "${rest}" layer sub)
    math(EXPR rank "${rank} + 1 + ${sub}")
  endif()
  set(${out_layer} "${layer}" PARENT_SCOPE)
  set(${out_rank} "${rank}" PARENT_SCOPE)
endfunction()

# kvx_inner_of(<folder> <out-prefix> <out-word> <out-rank>): the folder of KVX_INNER_LAYERS a
# library folder lies in, the word of that folder's order it falls under (the longest that
# names it or a folder above it) and that word's line; all empty outside those folders.
function(kvx_inner_of folder out_prefix out_word out_rank)
  set(prefix "")
  set(word "")
  set(rank "")
  foreach(p IN LISTS KVX_INNER_LAYERS)
    if(folder STREQUAL p)
      set(rel ".")
    elseif(folder MATCHES "^${p}/(.*)")
      set(rel "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    set(prefix "${p}")
    set(i 0)
    set(best -1)
    foreach(entry IN LISTS KVX_INNER_ORDER_${p})
      string(REPLACE " " ";" words "${entry}")
      foreach(w IN LISTS words)
        string(LENGTH "${w}" len)
        if((rel STREQUAL w OR rel MATCHES "^${w}/") AND len GREATER best)
          set(word "${w}")
          set(rank ${i})
          set(best ${len})
        endif()
      endforeach()
      math(EXPR i "${i} + 1")
    endforeach()
    if(word STREQUAL "")
      string(REGEX REPLACE "/.*" "" word "${rel}")
      set(rank ${i})
    endif()
  endforeach()
  set(${out_prefix} "${prefix}" PARENT_SCOPE)
  set(${out_word} "${word}" PARENT_SCOPE)
  set(${out_rank} "${rank}" PARENT_SCOPE)
endfunction()

# kvx_layer_errors(<out-errors> <nodes...>): the rule violations of a dependency graph.
# For each node N the caller sets kvxnode_<N>_folder (its folder relative to the source
# root), kvxnode_<N>_test (TRUE for a test program) and kvxnode_<N>_deps (the nodes it
# links). Kept apart from the reading of the targets so that cmake/KvxLayers_test.cmake can
# run it on made-up graphs. For a graph of includes the caller sets KVX_LAYER_USE to
# "includes a header of" (the verb of each message; "links" unset) and, for each edge,
# kvxnode_<N>_via_<D> (where it is: the file and its include), which ends its message.
function(kvx_layer_errors out_errors)
  set(use links)
  set(peer_rule "test peers link only platform stand-ins, test peers and third-party libraries")
  set(cycle_text "the libraries depend on each other in a cycle")
  if(DEFINED KVX_LAYER_USE)
    set(use "${KVX_LAYER_USE}")
    set(peer_rule "test peers include only headers of platform stand-ins, test peers and third-party libraries")
    set(cycle_text "the libraries include each other's headers in a cycle")
  endif()
  set(all ${ARGN})
  set(errors "")
  set(graph "")
  foreach(n IN LISTS all)
    kvx_layer_of("${kvxnode_${n}_folder}" layer rank)
    set(layer_${n} "${layer}")
    set(rank_${n} "${rank}")
  endforeach()
  foreach(n IN LISTS all)
    if("${layer_${n}}" STREQUAL "")
      continue()
    endif()
    set(is_test "${kvxnode_${n}_test}")
    set(is_peer FALSE)
    if(layer_${n} STREQUAL KVX_TEST_PEER_LAYER AND NOT is_test)
      set(is_peer TRUE)
    endif()
    if(NOT is_test)
      list(APPEND graph ${n})
      set(edges_${n} "")
    endif()
    foreach(d IN LISTS kvxnode_${n}_deps)
      if(NOT d IN_LIST all OR "${layer_${d}}" STREQUAL "" OR d STREQUAL n)
        continue()
      endif()
      if(NOT is_test)
        list(APPEND edges_${n} ${d})
      endif()
      set(where "${n} (${kvxnode_${n}_folder})")
      set(what "${d} (${kvxnode_${d}_folder})")
      set(at "")
      if(DEFINED kvxnode_${n}_via_${d})
        set(at " (at ${kvxnode_${n}_via_${d}})")
      endif()
      if(is_peer)
        if(NOT layer_${d} STREQUAL KVX_PLATFORM_LAYER AND NOT layer_${d} STREQUAL KVX_TEST_PEER_LAYER)
          list(APPEND errors "the test peer ${where} ${use} ${what}: ${peer_rule}${at}")
        endif()
      elseif(layer_${d} STREQUAL KVX_TEST_PEER_LAYER)
        if(NOT is_test)
          list(APPEND errors "${where} ${use} the test peer ${what}: only test programs may${at}")
        endif()
      elseif(rank_${d} GREATER rank_${n})
        list(APPEND errors "${where} ${use} ${what}, which is in the higher layer ${layer_${d}}${at}")
      elseif(rank_${d} EQUAL rank_${n} AND NOT layer_${d} STREQUAL layer_${n})
        list(APPEND errors "${where} ${use} ${what}: ${layer_${n}} and ${layer_${d}} stand beside each other and use neither the other${at}")
      elseif(NOT is_test)
        # Inside a folder of libraries, its own order (KVX_INNER_ORDER_<folder>).
        kvx_inner_of("${kvxnode_${n}_folder}" np nw nr)
        kvx_inner_of("${kvxnode_${d}_folder}" dp dw dr)
        if(NOT np STREQUAL "" AND np STREQUAL dp AND NOT nw STREQUAL dw)
          if(dr GREATER nr)
            list(APPEND errors "${where} ${use} ${what}, which stands above it inside ${np}/ (its order: KVX_INNER_ORDER_${np})${at}")
          elseif(dr EQUAL nr)
            list(APPEND errors "${where} ${use} ${what}: inside ${np}/, ${nw} and ${dw} stand beside each other and use neither the other${at}")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()

  # Cycles: drop the libraries that link no remaining library until none can be dropped;
  # each one left lies on a cycle or leads into one, and following its edges finds one.
  # Its closing link is set aside and the search runs again, so cycles that share a library
  # are each reported.
  set(left ${graph})
  while(TRUE)
    set(changed TRUE)
    while(changed)
      set(changed FALSE)
      set(keep "")
      foreach(n IN LISTS left)
        set(live FALSE)
        foreach(d IN LISTS edges_${n})
          if(d IN_LIST left)
            set(live TRUE)
            break()
          endif()
        endforeach()
        if(live)
          list(APPEND keep ${n})
        else()
          set(changed TRUE)
        endif()
      endforeach()
      set(left ${keep})
    endwhile()
    if(NOT left)
      break()
    endif()
    list(GET left 0 n)
    set(path "")
    while(NOT n IN_LIST path)
      list(APPEND path ${n})
      foreach(d IN LISTS edges_${n})
        if(d IN_LIST left)
          set(n ${d})
          break()
        endif()
      endforeach()
    endwhile()
    list(FIND path ${n} start)
    list(SUBLIST path ${start} -1 cycle)
    list(GET cycle -1 last)
    list(REMOVE_ITEM edges_${last} ${n})
    list(APPEND cycle ${n})
    list(JOIN cycle " -> " text)
    list(APPEND errors "${cycle_text}: ${text}")
  endwhile()
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

# kvx_include_graph(<root> <out-nodes>): the graph of includes, as kvx_layer_errors reads it.
# Reads KVX_LAYERS_FOLDERS (the folders that hold targets, relative to <root>), for each folder F
# kvxfolder_<F>_name and kvxfolder_<F>_test (its product node and test node: the library or
# program it is known by, and its test program) and KVX_LAYERS_INCLUDE_DIRS (the directories
# every target searches, as the compiler does after the includer's own folder). A file belongs
# to the nearest folder above it that holds targets; *_test.cpp and *_test.h files to that
# folder's test node. An include is followed where the compiler would find it through the
# includer's folder or those directories; one found only through a linked library's folder
# needs that link, which the link check holds to the same rules. With KVX_LAYERS_ONLY set to
# one of the folders, only the includes of that folder's own files are read (the check a
# build of that folder's targets alone runs); a cycle needs the whole graph.
function(kvx_include_graph root out_nodes)
  set(nodes "")
  set(tops "")
  foreach(f IN LISTS KVX_LAYERS_FOLDERS)
    set(owner_${f} "${f}")
    string(REGEX REPLACE "/.*" "" top "${f}")
    list(APPEND tops "${top}")
  endforeach()
  list(REMOVE_DUPLICATES tops)
  set(globs "")
  if(DEFINED KVX_LAYERS_ONLY)
    set(tops "${KVX_LAYERS_ONLY}")
  endif()
  foreach(top IN LISTS tops)
    list(APPEND globs ${root}/${top}/*.cpp ${root}/${top}/*.c ${root}/${top}/*.h)
  endforeach()
  file(GLOB_RECURSE files RELATIVE ${root} ${globs})
  set(graph "")
  foreach(file IN LISTS files)
    get_filename_component(dir "${file}" DIRECTORY)
    # The folder a file belongs to: the nearest one above it that holds targets.
    if(NOT DEFINED owner_${dir})
      set(up "${dir}")
      set(found "")
      while(NOT up STREQUAL "")
        if(DEFINED owner_${up})
          set(found "${owner_${up}}")
          break()
        endif()
        get_filename_component(up "${up}" DIRECTORY)
      endwhile()
      set(owner_${dir} "${found}")
    endif()
    set(folder "${owner_${dir}}")
    if(folder STREQUAL "" OR (DEFINED KVX_LAYERS_ONLY AND NOT folder STREQUAL KVX_LAYERS_ONLY))
      continue()
    endif()
    set(n "${kvxfolder_${folder}_name}")
    if(file MATCHES "_test\\.(cpp|h)$")
      set(n "${kvxfolder_${folder}_test}")
    endif()
    file(STRINGS ${root}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(quoted "${CMAKE_MATCH_1}")
      set(path "${CMAKE_MATCH_2}")
      set(hit "")
      if(quoted STREQUAL "\"" AND EXISTS ${root}/${dir}/${path} AND NOT IS_DIRECTORY ${root}/${dir}/${path})
        set(hit "${dir}/${path}")
      else()
        foreach(inc IN LISTS KVX_LAYERS_INCLUDE_DIRS)
          if(EXISTS ${root}/${inc}/${path} AND NOT IS_DIRECTORY ${root}/${inc}/${path})
            set(hit "${inc}/${path}")
            break()
          endif()
        endforeach()
      endif()
      if(hit STREQUAL "")
        continue()
      endif()
      cmake_path(NORMAL_PATH hit)
      get_filename_component(hdir "${hit}" DIRECTORY)
      set(up "${hdir}")
      set(to "")
      while(NOT up STREQUAL "")
        if(DEFINED owner_${up} AND NOT owner_${up} STREQUAL "")
          set(to "${owner_${up}}")
          break()
        endif()
        get_filename_component(up "${up}" DIRECTORY)
      endwhile()
      if(file IN_LIST KVX_PEER_SHARED_HEADERS)
        list(APPEND shared_errors "${file} includes ${hit}: a header test peers share with the app includes no header of the project")
      endif()
      if(to STREQUAL "" OR to STREQUAL folder)
        continue()
      endif()
      if(hit IN_LIST KVX_PEER_SHARED_HEADERS AND folder MATCHES "^${KVX_TEST_PEER_LAYER}/")
        continue()
      endif()
      set(d "${kvxfolder_${to}_name}")
      if(NOT DEFINED kvxnode_${n}_via_${d})
        set(close "\"")
        if(quoted STREQUAL "<")
          set(close ">")
        endif()
        set(kvxnode_${n}_via_${d} "${file}: #include ${quoted}${path}${close}" PARENT_SCOPE)
        set(kvxnode_${n}_via_${d} TRUE)
        list(APPEND deps_${n} ${d})
      endif()
    endforeach()
  endforeach()
  foreach(f IN LISTS KVX_LAYERS_FOLDERS)
    foreach(kind name test)
      set(n "${kvxfolder_${f}_${kind}}")
      list(APPEND nodes ${n})
      set(kvxnode_${n}_folder "${f}" PARENT_SCOPE)
      if(kind STREQUAL "test")
        set(kvxnode_${n}_test TRUE PARENT_SCOPE)
      else()
        set(kvxnode_${n}_test FALSE PARENT_SCOPE)
      endif()
      set(kvxnode_${n}_deps "${deps_${n}}" PARENT_SCOPE)
    endforeach()
  endforeach()
  set(${out_nodes} ${nodes} PARENT_SCOPE)
  set(kvx_include_shared_errors "${shared_errors}" PARENT_SCOPE)
endfunction()

# kvx_include_errors(<root> <out-errors>): the layer rules' violations among the includes.
function(kvx_include_errors root out_errors)
  kvx_include_graph(${root} nodes)
  set(KVX_LAYER_USE "includes a header of")
  kvx_layer_errors(errors ${nodes})
  list(APPEND errors ${kvx_include_shared_errors})
  set(${out_errors} "${errors}" PARENT_SCOPE)
endfunction()

# kvx_layers_advice(<out-order> <out-advice>): the order as one line and what to do about a
# use that breaks it.
function(kvx_layers_advice out_order out_advice)
  list(JOIN KVX_LAYER_ORDER ", " order)
  set(${out_order} "${order}" PARENT_SCOPE)
  string(CONCAT advice
    "What to do: a lower library uses only what is at or below it. Move the code both need down, "
    "into the lower library or a new one below both; where lower code needs a screen of a higher "
    "one, make the screen by its registered name (kvxCreateObject) and let the higher library "
    "register it at start-up; a test peer (tools/) is for test programs only. An include counts "
    "as a use even when nothing is linked (a header-only use): include only headers of what the "
    "folder may link. A new folder's place in the orders is set in cmake/KvxLayers.cmake.")
  set(${out_advice} "${advice}" PARENT_SCOPE)
endfunction()

# kvx_layers_fail(<errors...>): stops with the rules' violations and what to do about them.
function(kvx_layers_fail)
  kvx_layers_advice(order advice)
  list(JOIN ARGN "\n  " text)
  message(FATAL_ERROR "Library layers (lowest first: ${order}; see cmake/KvxLayers.cmake):\n  ${text}\n" "${advice}")
endfunction()

# The targets of a folder and of all folders below it.
function(kvx_layers_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kvx_layers_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets that a target links, as target_link_libraries recorded them.
function(kvx_layers_linked target out)
  get_target_property(a ${target} LINK_LIBRARIES)
  get_target_property(b ${target} INTERFACE_LINK_LIBRARIES)
  set(deps "")
  foreach(item IN LISTS a b)
    if(item MATCHES "^::@" OR item MATCHES "-NOTFOUND$")
      continue()
    endif()
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "\\$<" OR NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(real ${item} ALIASED_TARGET)
    if(real)
      set(item ${real})
    endif()
    list(APPEND deps ${item})
  endforeach()
  list(REMOVE_DUPLICATES deps)
  set(${out} ${deps} PARENT_SCOPE)
endfunction()

# kvx_check_layers(): reads every target of the build and fails the configure step when one
# breaks the layer rules above, naming both targets of each offending link. Also registers
# the test of the rules themselves (label "layers").
function(kvx_check_layers)
  add_test(NAME kvx_layers_rules COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/KvxLayers_test.cmake)
  set_tests_properties(kvx_layers_rules PROPERTIES LABELS "layers" PASS_REGULAR_EXPRESSION "every case as expected")
  kvx_layers_collect_targets(${CMAKE_SOURCE_DIR} targets)
  get_property(tests GLOBAL PROPERTY KVX_TEST_PROGRAMS)
  set(nodes "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    list(APPEND nodes ${t})
    set(kvxnode_${t}_folder "${folder}")
    if(t IN_LIST tests)
      set(kvxnode_${t}_test TRUE)
    else()
      set(kvxnode_${t}_test FALSE)
    endif()
    kvx_layers_linked(${t} kvxnode_${t}_deps)
  endforeach()
  kvx_layer_errors(errors ${nodes})
  # Each library's folder, for the message of a library link that lacks symbols
  # (cmake/kvx_link_layers.sh).
  set(libraries "")
  foreach(t IN LISTS nodes)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "LIBRARY$")
      string(APPEND libraries "${t} ${kvxnode_${t}_folder}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kvx_layers_libraries.txt CONTENT "${libraries}")

  # The includes: each folder that holds targets, known by its library (else its first
  # program) and by its test program.
  set(folders "")
  set(data "")
  foreach(t IN LISTS nodes)
    set(f "${kvxnode_${t}_folder}")
    kvx_layer_of("${f}" layer rank)
    if(layer STREQUAL "")
      continue()
    endif()
    list(APPEND folder_targets_${f} ${t})
    if(t MATCHES "_static$")
      continue()
    endif()
    if(NOT f IN_LIST folders)
      list(APPEND folders "${f}")
    endif()
    get_target_property(type ${t} TYPE)
    if(kvxnode_${t}_test)
      if(NOT DEFINED test_${f})
        set(test_${f} ${t})
      endif()
    elseif(type MATCHES "LIBRARY$" AND NOT DEFINED lib_${f})
      set(lib_${f} ${t})
    elseif(NOT DEFINED prog_${f})
      set(prog_${f} ${t})
    endif()
  endforeach()
  get_directory_property(incs DIRECTORY ${CMAKE_SOURCE_DIR} INCLUDE_DIRECTORIES)
  set(KVX_LAYERS_INCLUDE_DIRS "")
  foreach(inc IN LISTS incs)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${inc})
    list(APPEND KVX_LAYERS_INCLUDE_DIRS "${rel}")
  endforeach()
  string(APPEND data "set(KVX_LAYERS_INCLUDE_DIRS \"${KVX_LAYERS_INCLUDE_DIRS}\")\n")
  string(APPEND data "set(KVX_LAYERS_FOLDERS \"${folders}\")\n")
  set(KVX_LAYERS_FOLDERS ${folders})
  set(deps "")
  foreach(f IN LISTS folders)
    set(name ${lib_${f}})
    if(NOT name)
      set(name ${prog_${f}})
    endif()
    if(NOT name)
      string(REPLACE "/" "." name "${f}")
    endif()
    set(test ${test_${f}})
    if(NOT test)
      set(test ${name}_tests)
    endif()
    set(kvxfolder_${f}_name ${name})
    set(kvxfolder_${f}_test ${test})
    string(APPEND data "set(kvxfolder_${f}_name ${name})\nset(kvxfolder_${f}_test ${test})\n")
    file(GLOB_RECURSE here ${CMAKE_SOURCE_DIR}/${f}/*.cpp ${CMAKE_SOURCE_DIR}/${f}/*.c ${CMAKE_SOURCE_DIR}/${f}/*.h)
    list(APPEND deps ${here})
  endforeach()
  kvx_include_errors(${CMAKE_SOURCE_DIR} include_errors)
  list(APPEND errors ${include_errors})
  if(errors)
    kvx_layers_fail(${errors})
  endif()

  # The build checks the includes again when a file changes (a new include needs no configure):
  # the whole graph (cycles too) in the default build, and each folder's own files before its
  # targets link, so a build of one library alone (ninja kvx_ui) refuses a header-only use of a
  # higher layer too. A folder's check reads only its files: a fraction of a second.
  set(data_file ${CMAKE_BINARY_DIR}/kvx_layers_folders.cmake)
  file(CONFIGURE OUTPUT ${data_file} CONTENT "${data}")
  list(REMOVE_DUPLICATES deps)
  set(rules ${data_file} ${CMAKE_SOURCE_DIR}/cmake/KvxLayers.cmake ${CMAKE_SOURCE_DIR}/cmake/KvxLayersIncludes.cmake)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/kvx_layers_includes.stamp
    COMMAND ${CMAKE_COMMAND} -DKVX_ROOT=${CMAKE_SOURCE_DIR} -DKVX_DATA=${data_file}
            -DKVX_STAMP=${CMAKE_BINARY_DIR}/kvx_layers_includes.stamp -P ${CMAKE_SOURCE_DIR}/cmake/KvxLayersIncludes.cmake
    DEPENDS ${deps} ${rules}
    COMMENT "Checking the includes against the library layers" VERBATIM)
  set(stamps "")
  foreach(f IN LISTS folders)
    string(REPLACE "/" "." leaf "${f}")
    set(stamp ${CMAKE_BINARY_DIR}/kvx_layers/${leaf}.stamp)
    file(GLOB_RECURSE here ${CMAKE_SOURCE_DIR}/${f}/*.cpp ${CMAKE_SOURCE_DIR}/${f}/*.c ${CMAKE_SOURCE_DIR}/${f}/*.h)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DKVX_ROOT=${CMAKE_SOURCE_DIR} -DKVX_DATA=${data_file} -DKVX_ONLY=${f}
              -DKVX_STAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/KvxLayersIncludes.cmake
      DEPENDS ${here} ${rules}
      COMMENT "Checking the includes of ${f} against the library layers" VERBATIM)
    list(APPEND stamps ${stamp})
    set(stamp_${f} ${stamp})
    foreach(t IN LISTS folder_targets_${f})
      set_property(TARGET ${t} APPEND PROPERTY LINK_DEPENDS ${stamp})
    endforeach()
  endforeach()
  # An archive's step takes no LINK_DEPENDS: a program linked whole from the static twins
  # waits for the checks of every folder it links.
  foreach(p IN LISTS KVX_STATIC_PROGRAMS)
    if(NOT TARGET ${p})
      continue()
    endif()
    set(todo ${kvxnode_${p}_deps})
    set(seen "")
    while(todo)
      list(POP_FRONT todo d)
      if(d IN_LIST seen OR NOT DEFINED kvxnode_${d}_folder)
        continue()
      endif()
      list(APPEND seen ${d})
      list(APPEND todo ${kvxnode_${d}_deps})
      set(f "${kvxnode_${d}_folder}")
      if(DEFINED stamp_${f})
        set_property(TARGET ${p} APPEND PROPERTY LINK_DEPENDS ${stamp_${f}})
      endif()
    endwhile()
  endforeach()
  add_custom_target(kvx_layers_includes ALL DEPENDS ${CMAKE_BINARY_DIR}/kvx_layers_includes.stamp ${stamps})
  # That a library's link, and a program's linked whole, waits for those checks (the build's
  # own graph, read back): a bad include stops `ninja <library>` before it links.
  if(CMAKE_GENERATOR STREQUAL "Ninja")
    foreach(pair kvx_dispatch:platform.dispatch kvxapp:platform.ui)
      string(REPLACE ":" ";" pair "${pair}")
      list(GET pair 0 probe)
      list(GET pair 1 leaf)
      if(TARGET ${probe})
        add_test(NAME kvx_layers_link_waits_${probe}
          COMMAND ${CMAKE_MAKE_PROGRAM} -C ${CMAKE_BINARY_DIR} -t query
                  "$<PATH:RELATIVE_PATH,$<TARGET_FILE:${probe}>,${CMAKE_BINARY_DIR}>")
        set_tests_properties(kvx_layers_link_waits_${probe} PROPERTIES LABELS "layers"
          PASS_REGULAR_EXPRESSION "kvx_layers/${leaf}\\.stamp")
      endif()
    endforeach()
  endif()
  if(TARGET kvx_test_programs)
    add_dependencies(kvx_test_programs kvx_layers_includes)
  endif()
endfunction()
