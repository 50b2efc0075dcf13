# The layer rules of KvxLayers.cmake on made-up graphs and trees of files:
# cmake -P cmake/KvxLayers_test.cmake (ctest runs it as kvx_layers_rules). Each graph case
# gives nodes as name:folder[:test] with their links, and the texts that the errors must
# contain (none for an accepted graph).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/KvxLayers.cmake)

set(failures 0)

# A case's verdict, in the case's own scope: its `errors` are exactly the C_EXPECT messages
# (each found in them; none when there are none); a failure is counted at the top.
macro(kvx_probe_verdict)
  list(JOIN errors "\n" text)
  list(LENGTH errors got)
  list(LENGTH C_EXPECT wanted)
  set(ok TRUE)
  if(NOT got EQUAL wanted)
    set(ok FALSE)
  endif()
  foreach(want IN LISTS C_EXPECT)
    string(FIND "${text}" "${want}" at)
    if(at LESS 0)
      set(ok FALSE)
    endif()
  endforeach()
  if(NOT ok)
    message("FAIL ${name}: expected [${C_EXPECT}], got:\n${text}")
    math(EXPR f "${failures} + 1")
    set(failures ${f} PARENT_SCOPE)
  endif()
endmacro()

# kvx_layers_case(<name> NODES <name:folder[:test]...> LINKS <from:to...> EXPECT <texts...>)
function(kvx_layers_case name)
  cmake_parse_arguments(C "" "" "NODES;LINKS;EXPECT" ${ARGN})
  set(nodes "")
  foreach(node IN LISTS C_NODES)
    string(REPLACE ":" ";" parts "${node}")
    list(GET parts 0 n)
    list(GET parts 1 folder)
    list(LENGTH parts count)
    list(APPEND nodes ${n})
    set(kvxnode_${n}_folder "${folder}")
    set(kvxnode_${n}_test FALSE)
    if(count GREATER 2)
      set(kvxnode_${n}_test TRUE)
    endif()
    set(kvxnode_${n}_deps "")
  endforeach()
  foreach(link IN LISTS C_LINKS)
    string(REPLACE ":" ";" parts "${link}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    list(APPEND kvxnode_${from}_deps ${to})
  endforeach()
  kvx_layer_errors(errors ${nodes})
  kvx_probe_verdict()
endfunction()

set(base
  kvx_foundation:platform/foundation kvx_net:platform/net
  kvxCrypto:kvxbase/Classes/kvxCrypto kvxSocket:kvxbase/Classes/kvxSocket
  kvxServer:kvxbase/Classes/kvxServer JQIMUtil:JQIMSDK/util
  kvxUserinfo:frameworks/kvxHqBase/userinfo kvxHQObj:frameworks/kvxHqBase/kvxHQObj
  kvxSysterm:class/kvxSysterm kvxapp:app
  kvx_simulator:tools/simulator kvx_simulator_tests:tools/simulator:test kvxsim:tools/simulator
  kvxSocket_tests:kvxbase/Classes/kvxSocket:test
  kvxbench:bench GTest:)
set(sound
  kvx_net:kvx_foundation kvxSocket:kvxCrypto kvxSocket:kvx_net kvxServer:kvxSocket
  JQIMUtil:kvx_foundation kvxUserinfo:kvxSocket kvxHQObj:kvxUserinfo kvxSysterm:kvxHQObj
  kvxSysterm:JQIMUtil kvxapp:kvxSysterm kvx_simulator:kvx_foundation kvx_simulator:GTest kvxsim:kvx_simulator
  kvxSocket_tests:kvxSocket kvxSocket_tests:kvx_simulator kvxSocket_tests:kvxServer
  kvx_simulator_tests:kvx_simulator kvx_simulator_tests:kvxSocket kvxbench:kvx_simulator
  kvxbench:kvxSysterm)

kvx_layers_case(sound_graph NODES ${base} LINKS ${sound})
kvx_layers_case(cycle_in_one_layer NODES ${base} LINKS ${sound} kvxSocket:kvxServer
  EXPECT "kvxSocket (kvxbase/Classes/kvxSocket) links kvxServer (kvxbase/Classes/kvxServer), which stands above it inside kvxbase/Classes/"
         "cycle: kvxSocket -> kvxServer -> kvxSocket")
kvx_layers_case(longer_cycle NODES ${base} LINKS ${sound} kvxCrypto:kvxServer
  EXPECT "kvxCrypto (kvxbase/Classes/kvxCrypto) links kvxServer (kvxbase/Classes/kvxServer), which stands above it"
         "cycle: kvxCrypto -> kvxServer -> kvxSocket -> kvxCrypto")
kvx_layers_case(upward NODES ${base} LINKS ${sound} kvxSocket:kvxUserinfo
  EXPECT "kvxSocket (kvxbase/Classes/kvxSocket) links kvxUserinfo (frameworks/kvxHqBase/userinfo), which is in the higher layer frameworks"
         "cycle: kvxSocket -> kvxUserinfo -> kvxSocket")
# Two cycles through one library: both are named.
kvx_layers_case(cycles_sharing_a_library NODES ${base} LINKS ${sound} kvxSocket:kvxUserinfo kvxSocket:kvxServer
  EXPECT "kvxSocket (kvxbase/Classes/kvxSocket) links kvxUserinfo" "kvxSocket (kvxbase/Classes/kvxSocket) links kvxServer"
         "cycle: kvxSocket -> kvxServer -> kvxSocket" "cycle: kvxSocket -> kvxUserinfo -> kvxSocket")
# Inside a folder of libraries, its own order: downward links pass, upward and sideways ones
# are named, a library below no word stands on top, and test programs are not held to it.
set(inner
  kvxOthers:kvxbase/Classes/kvxOthers kvxExtension:kvxbase/Classes/kvxExtension
  kvx_graphics:platform/graphics kvx_security:platform/security kvx_ui:platform/ui
  kvxTradeBase:class/trade/base kvxTradeQuery:class/trade/query kvxTradeOrder:class/trade/order
  kvxTradeBank:class/trade/bank kvxTradeNew:class/trade/newform
  JQIMScreens:class/im JQIMChatScreens:class/im/chat kvxHQLevel2:class/kvxHQ/detail/qorbstyle/level2
  kvxHQDetail:class/kvxHQ/detail kvxHQMarket:class/kvxHQ/market
  kvxTradeQuery_tests:class/trade/query:test)
set(inner_sound kvxOthers:kvxExtension kvx_ui:kvx_graphics kvxTradeQuery:kvxTradeBase kvxTradeOrder:kvxTradeBase
  kvxTradeBank:kvxTradeQuery kvxTradeNew:kvxTradeOrder JQIMScreens:JQIMChatScreens kvxHQLevel2:kvxHQDetail
  kvxHQMarket:kvxHQLevel2 kvxTradeQuery_tests:kvxTradeOrder)
kvx_layers_case(inner_order_sound NODES ${base} ${inner} LINKS ${sound} ${inner_sound})
kvx_layers_case(inner_order_upward NODES ${base} ${inner} LINKS ${sound} ${inner_sound}
  kvxExtension:kvxOthers kvxTradeQuery:kvxTradeOrder kvxHQLevel2:kvxHQMarket kvxTradeOrder:kvxTradeNew
  EXPECT "kvxExtension (kvxbase/Classes/kvxExtension) links kvxOthers (kvxbase/Classes/kvxOthers), which stands above it inside kvxbase/Classes/"
         "kvxTradeQuery (class/trade/query) links kvxTradeOrder (class/trade/order), which stands above it inside class/trade/"
         "kvxHQLevel2 (class/kvxHQ/detail/qorbstyle/level2) links kvxHQMarket (class/kvxHQ/market), which stands above it"
         "kvxTradeOrder (class/trade/order) links kvxTradeNew (class/trade/newform), which stands above it"
         "cycle" "cycle" "cycle")
kvx_layers_case(inner_order_beside NODES ${base} ${inner} LINKS ${sound} ${inner_sound} kvx_security:kvx_graphics
  EXPECT "kvx_security (platform/security) links kvx_graphics (platform/graphics): inside platform/, security and graphics stand beside each other")
kvx_layers_case(upward_from_platform NODES ${base} LINKS ${sound} kvx_net:kvxCrypto
  EXPECT "kvx_net (platform/net) links kvxCrypto (kvxbase/Classes/kvxCrypto), which is in the higher layer kvxbase")
kvx_layers_case(beside NODES ${base} LINKS ${sound} JQIMUtil:kvxSocket
  EXPECT "JQIMUtil (JQIMSDK/util) links kvxSocket (kvxbase/Classes/kvxSocket): JQIMSDK and kvxbase stand beside")
kvx_layers_case(product_links_peer NODES ${base} LINKS ${sound} kvxUserinfo:kvx_simulator
  EXPECT "kvxUserinfo (frameworks/kvxHqBase/userinfo) links the test peer kvx_simulator (tools/simulator): only test programs may")
kvx_layers_case(app_links_peer NODES ${base} LINKS ${sound} kvxapp:kvx_simulator
  EXPECT "kvxapp (app) links the test peer kvx_simulator")
kvx_layers_case(peer_links_product NODES ${base} LINKS ${sound} kvx_simulator:kvxCrypto
  EXPECT "the test peer kvx_simulator (tools/simulator) links kvxCrypto (kvxbase/Classes/kvxCrypto): test peers link only platform stand-ins")
kvx_layers_case(test_program_upward NODES ${base} LINKS ${sound} kvxSocket_tests:kvxUserinfo
  EXPECT "kvxSocket_tests (kvxbase/Classes/kvxSocket) links kvxUserinfo (frameworks/kvxHqBase/userinfo), which is in the higher layer")
# A test program is no library: its links close no cycle.
kvx_layers_case(test_program_no_cycle NODES ${base} LINKS ${sound} kvxSocket_tests:kvxServer)
# A folder new to the build is placed by its first path part alone.
kvx_layers_case(new_folder_placed_by_prefix
  NODES ${base} kvxHQ:class/kvxHQ/detail kvxIM:class/im
  LINKS ${sound} kvxHQ:kvxHQObj kvxIM:JQIMUtil kvxHQObj:kvxHQ
  EXPECT "kvxHQObj (frameworks/kvxHqBase/kvxHQObj) links kvxHQ (class/kvxHQ/detail), which is in the higher layer class"
         "cycle: kvxHQObj -> kvxHQ -> kvxHQObj")

# Inside class/: the sub-layers of KVX_LAYER_ORDER_class on a graph shaped like the screens'.
set(screens ${base}
  kvxBaseVC:class/kvxBaseVC kvxCameraBase:class/camera/base JQIMScreenBase:class/im/base
  JQIMChatScreens:class/im/chat kvxNews:class/news kvxWinners:class/news/winners kvxWeb:class/kvxWeb
  kvxHQUserStock:class/kvxHQ/userstock kvxHQDetail:class/kvxHQ/detail kvxGSXQ:class/kvxGSXQ
  kvxTradeBase:class/trade/base kvxTradeLogin:class/trade/login kvxTradeOrder:class/trade/order
  kvxTradeOption:class/trade/option kvxBrokerage:class/brokerage kvxLoyalty:class/kvxLoyalty
  kvxLottery:class/kvxLottery kvxShare:class/kvxShare kvxTradeLogin_tests:class/trade/login:test)
set(screen_links ${sound}
  kvxBaseVC:kvxHQObj kvxSysterm:kvxBaseVC kvxCameraBase:kvxBaseVC JQIMScreenBase:kvxBaseVC
  JQIMScreenBase:JQIMUtil JQIMChatScreens:JQIMScreenBase kvxNews:kvxBaseVC kvxWinners:kvxNews
  kvxWeb:kvxSysterm kvxWeb:kvxCameraBase kvxHQUserStock:kvxWeb kvxGSXQ:kvxHQUserStock
  kvxHQDetail:kvxGSXQ kvxHQDetail:kvxSysterm kvxTradeBase:kvxSysterm kvxTradeLogin:kvxTradeBase
  kvxTradeOrder:kvxTradeBase kvxTradeOption:kvxTradeOrder kvxTradeOption:kvxHQUserStock
  kvxBrokerage:kvxNews kvxBrokerage:kvxWeb kvxLoyalty:kvxTradeOrder kvxLoyalty:kvxBrokerage
  kvxLottery:kvxSysterm kvxTradeLogin_tests:kvxTradeLogin kvxTradeLogin_tests:kvxTradeOrder
  kvxTradeLogin_tests:kvx_simulator kvxapp:kvxTradeLogin kvxapp:kvxBrokerage kvxapp:JQIMChatScreens
  kvxapp:kvxWinners kvxapp:kvxHQDetail kvxapp:kvxTradeOption kvxapp:kvxLoyalty kvxapp:kvxLottery)
kvx_layers_case(sound_screens NODES ${screens} LINKS ${screen_links})
# kvx_layers_screen_cases(<name> <link> <expected text> [<name> <link> <text>]...): one case
# a triple, each adding one link to the sound screens' graph and expecting one error.
function(kvx_layers_screen_cases)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name link want)
    kvx_layers_case(${name} NODES ${screens} LINKS ${screen_links} ${link} EXPECT "${want}")
  endwhile()
  set(failures ${failures} PARENT_SCOPE)
endfunction()
kvx_layers_screen_cases(
  router_opens_the_call_screen kvxSysterm:kvxCameraBase
  "kvxSysterm (class/kvxSysterm) links kvxCameraBase (class/camera/base): class/kvxSysterm and class/camera stand beside each other"
  brokerage_uses_the_quotes kvxBrokerage:kvxHQDetail
  "kvxBrokerage (class/brokerage) links kvxHQDetail (class/kvxHQ/detail), which is in the higher layer class/quotes"
  messaging_uses_the_router JQIMChatScreens:kvxSysterm
  "JQIMChatScreens (class/im/chat) links kvxSysterm (class/kvxSysterm): class/im and class/kvxSysterm stand beside"
  quotes_use_an_order_form kvxHQDetail:kvxTradeOrder
  "kvxHQDetail (class/kvxHQ/detail) links kvxTradeOrder (class/trade/order), which is in the higher layer class/trade"
  listed_folder_uses_an_unlisted_one kvxHQDetail:kvxLottery
  "kvxHQDetail (class/kvxHQ/detail) links kvxLottery (class/kvxLottery), which is in the higher layer class/kvxLottery"
  unlisted_folders_stand_beside kvxLoyalty:kvxLottery
  "kvxLoyalty (class/kvxLoyalty) links kvxLottery (class/kvxLottery): class/kvxLoyalty and class/kvxLottery stand beside"
  test_program_uses_a_column_beside kvxTradeLogin_tests:kvxShare
  "kvxTradeLogin_tests (class/trade/login) links kvxShare (class/kvxShare): class/trade and class/kvxShare stand beside")
# Upward links inside class/ close a cycle too: both are named.
kvx_layers_case(screen_base_uses_an_order_form NODES ${screens} LINKS ${screen_links} kvxBaseVC:kvxTradeOrder
  EXPECT "kvxBaseVC (class/kvxBaseVC) links kvxTradeOrder (class/trade/order), which is in the higher layer class/trade"
         "cycle: kvxSysterm -> kvxBaseVC -> kvxTradeOrder -> kvxTradeBase -> kvxSysterm")
kvx_layers_case(web_uses_the_quotes NODES ${screens} LINKS ${screen_links} kvxWeb:kvxHQDetail
  EXPECT "kvxWeb (class/kvxWeb) links kvxHQDetail (class/kvxHQ/detail), which is in the higher layer class/quotes"
         "kvxWeb -> kvxHQDetail")
# A layer below class/ meets its sub-layers as higher ones.
kvx_layers_case(framework_uses_a_screen NODES ${screens} LINKS ${screen_links} kvxUserinfo:kvxWeb
  EXPECT "kvxUserinfo (frameworks/kvxHqBase/userinfo) links kvxWeb (class/kvxWeb), which is in the higher layer class/kvxWeb"
         "cycle: kvxUserinfo -> kvxWeb -> kvxSysterm -> kvxHQObj -> kvxUserinfo")

# The includes, on a made-up tree of files: each case writes its files (path=text, "|" for a
# new line) below a scratch folder and expects the texts of the errors (none when accepted).
set(probe ${CMAKE_CURRENT_BINARY_DIR}/kvx_layers_probe)
set(KVX_LAYERS_FOLDERS platform/dispatch platform/ui kvxbase/Classes/kvxSocket class/kvxSysterm tools/simulator)
set(KVX_LAYERS_INCLUDE_DIRS platform)
foreach(f IN LISTS KVX_LAYERS_FOLDERS)
  string(REGEX REPLACE ".*/" "" leaf "${f}")
  set(kvxfolder_${f}_name ${leaf})
  set(kvxfolder_${f}_test ${leaf}_tests)
endforeach()
set(sound_files
  "platform/dispatch/Clock.h=#include <cstdint>|#include \"Queue.h\""
  "platform/dispatch/Queue.h=#include <functional>"
  "platform/ui/Layer.h=#include \"dispatch/Clock.h\""
  "platform/ui/Layer.cpp=#include \"Layer.h\"|#include \"LayerInternal.h\"|#include <cairo.h>"
  "platform/ui/LayerInternal.h=#include \"Layer.h\""
  "kvxbase/Classes/kvxSocket/kvxTradeFunctions.h=#include <cstdint>"
  "kvxbase/Classes/kvxSocket/Comm.cpp=#include \"ui/Layer.h\"|#include \"kvxTradeFunctions.h\""
  "class/kvxSysterm/Router.cpp=#include \"Comm.h\"|#include \"ui/Layer.h\""
  "tools/simulator/Sim.h=#include \"../../kvxbase/Classes/kvxSocket/kvxTradeFunctions.h\"|#include \"dispatch/Queue.h\""
  "tools/simulator/Sim_test.cpp=#include \"Sim.h\"|#include \"../../class/kvxSysterm/Router.h\"")
function(kvx_includes_case name)
  cmake_parse_arguments(C "" "" "FILES;EXPECT" ${ARGN})
  file(REMOVE_RECURSE ${probe})
  foreach(entry IN LISTS C_FILES)
    string(REGEX MATCH "^[^=]+" path "${entry}")
    string(REGEX REPLACE "^[^=]+=" "" text "${entry}")
    string(REPLACE "|" "\n" text "${text}")
    file(WRITE ${probe}/${path} "${text}\n")
  endforeach()
  kvx_include_errors(${probe} errors)
  kvx_probe_verdict()
endfunction()
kvx_includes_case(includes_sound FILES ${sound_files})
# The lowest library reaches a higher one through the shared platform/ include path, once
# from a source and once from a header only (nothing to link, so the link check sees neither).
kvx_includes_case(include_up_through_the_platform_path FILES ${sound_files}
  "platform/dispatch/Timer.cpp=#include \"Timer.h\"|#include \"ui/Layer.h\""
  EXPECT "dispatch (platform/dispatch) includes a header of ui (platform/ui), which stands above it inside platform/ (its order: KVX_INNER_ORDER_platform) (at platform/dispatch/Timer.cpp: #include \"ui/Layer.h\")"
         "include each other's headers in a cycle: dispatch -> ui -> dispatch")
kvx_includes_case(header_only_use_up FILES ${sound_files}
  "platform/dispatch/Timer.h=#include <ui/Layer.h>"
  EXPECT "dispatch (platform/dispatch) includes a header of ui (platform/ui), which stands above it inside platform/ (its order: KVX_INNER_ORDER_platform) (at platform/dispatch/Timer.h: #include <ui/Layer.h>)"
         "include each other's headers in a cycle: dispatch -> ui -> dispatch")
# A path relative to the includer; a file in a folder below a library's belongs to it.
kvx_includes_case(relative_include_of_a_screen FILES ${sound_files}
  "class/kvxSysterm/Router.h=#include <string>"
  "kvxbase/Classes/kvxSocket/detail/Parse.h=#include \"../../../../class/kvxSysterm/Router.h\""
  EXPECT "kvxSocket (kvxbase/Classes/kvxSocket) includes a header of kvxSysterm (class/kvxSysterm), which is in the higher layer class/kvxSysterm (at kvxbase/Classes/kvxSocket/detail/Parse.h")
# Test files are their test program's: outside the inner orders, and they may use test peers;
# product code may not.
kvx_includes_case(tests_and_peers FILES ${sound_files}
  "platform/dispatch/Queue_test.cpp=#include \"ui/Layer.h\""
  "class/kvxSysterm/Router_test.cpp=#include \"../../tools/simulator/Sim.h\""
  "class/kvxSysterm/Demo.cpp=#include \"../../tools/simulator/Sim.h\""
  EXPECT "kvxSysterm (class/kvxSysterm) includes a header of the test peer simulator (tools/simulator): only test programs may (at class/kvxSysterm/Demo.cpp")
# A test peer reads the app's shared protocol tables only; those stay without dependencies.
kvx_includes_case(peer_uses_the_app FILES ${sound_files}
  "tools/simulator/Sim.cpp=#include \"../../class/kvxSysterm/Router.h\""
  "class/kvxSysterm/Router.h=#include <string>"
  EXPECT "the test peer simulator (tools/simulator) includes a header of kvxSysterm (class/kvxSysterm): test peers include only headers of platform stand-ins")
kvx_includes_case(shared_table_grows_a_dependency FILES ${sound_files}
  "kvxbase/Classes/kvxSocket/kvxTradeFunctions.h=#include \"dispatch/Queue.h\""
  EXPECT "kvxbase/Classes/kvxSocket/kvxTradeFunctions.h includes platform/dispatch/Queue.h: a header test peers share with the app includes no header of the project")
# The build's step fails with the message and what to do, and passes (its stamp) once mended.
file(REMOVE_RECURSE ${probe})
file(WRITE ${probe}/platform/dispatch/Clock.h "#include \"ui/Layer.h\"\n")
file(WRITE ${probe}/platform/ui/Layer.h "#include <string>\n")
set(data "set(KVX_LAYERS_FOLDERS \"${KVX_LAYERS_FOLDERS}\")\nset(KVX_LAYERS_INCLUDE_DIRS platform)\n")
foreach(f IN LISTS KVX_LAYERS_FOLDERS)
  string(APPEND data "set(kvxfolder_${f}_name ${kvxfolder_${f}_name})\nset(kvxfolder_${f}_test ${kvxfolder_${f}_test})\n")
endforeach()
file(WRITE ${probe}.data.cmake "${data}")
set(step ${CMAKE_COMMAND} -DKVX_ROOT=${probe} -DKVX_DATA=${probe}.data.cmake -DKVX_STAMP=${probe}.stamp
  -P ${CMAKE_CURRENT_LIST_DIR}/KvxLayersIncludes.cmake)
file(REMOVE ${probe}.stamp)
execute_process(COMMAND ${step} RESULT_VARIABLE rc ERROR_VARIABLE out OUTPUT_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " out "${out}")
if(rc EQUAL 0 OR EXISTS ${probe}.stamp OR NOT out MATCHES "dispatch \\(platform/dispatch\\) includes a header of ui \\(platform/ui\\)"
   OR NOT out MATCHES "What to do: .*Move the code both need down.*make the screen by its registered name")
  message("FAIL build_step_refuses: status ${rc}, said: ${out}")
  math(EXPR failures "${failures} + 1")
endif()
# The check of one folder alone (what a build of only that folder's library runs before its
# link) refuses the header-only use up from that folder, and reads no other folder's files.
set(one ${CMAKE_COMMAND} -DKVX_ROOT=${probe} -DKVX_DATA=${probe}.data.cmake -DKVX_STAMP=${probe}.one.stamp)
execute_process(COMMAND ${one} -DKVX_ONLY=platform/dispatch -P ${CMAKE_CURRENT_LIST_DIR}/KvxLayersIncludes.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE out OUTPUT_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " out "${out}")
if(rc EQUAL 0 OR EXISTS ${probe}.one.stamp
   OR NOT out MATCHES "dispatch \\(platform/dispatch\\) includes a header of ui \\(platform/ui\\), which stands above it .*at platform/dispatch/Clock.h"
   OR NOT out MATCHES "header-only use")
  message("FAIL folder_step_refuses: status ${rc}, said: ${out}")
  math(EXPR failures "${failures} + 1")
endif()
execute_process(COMMAND ${one} -DKVX_ONLY=platform/ui -P ${CMAKE_CURRENT_LIST_DIR}/KvxLayersIncludes.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE out OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS ${probe}.one.stamp)
  message("FAIL folder_step_reads_its_own_files: status ${rc}, said: ${out}")
  math(EXPR failures "${failures} + 1")
endif()
file(WRITE ${probe}/platform/dispatch/Clock.h "#include <string>\n")
execute_process(COMMAND ${step} RESULT_VARIABLE rc ERROR_VARIABLE out OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS ${probe}.stamp)
  message("FAIL build_step_passes: status ${rc}, said: ${out}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE ${probe})
file(REMOVE ${probe}.data.cmake ${probe}.stamp ${probe}.one.stamp)

# A folder library's failed link says what the symbol it lacks means for the layers: the
# link runs through cmake/kvx_link_layers.sh, here around a stand-in for the linker.
set(scratch ${CMAKE_CURRENT_BINARY_DIR}/kvx_link_probe)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/lib)
file(WRITE ${scratch}/kvx_layers_libraries.txt
  "kvx_dispatch platform/dispatch\nkvx_foundation platform/foundation\nkvxSocket kvxbase/Classes/kvxSocket\n")
function(kvx_link_case name from symbols)
  cmake_parse_arguments(C "" "" "EXPECT" ${ARGN})
  file(WRITE ${scratch}/symbols.txt "${symbols}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DKVX_FROM=${from} -DKVX_SYMBOLS=${scratch}/symbols.txt
    -DKVX_LIBRARIES=${scratch}/kvx_layers_libraries.txt -P ${CMAKE_CURRENT_LIST_DIR}/KvxLinkLayers.cmake
    RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  set(errors "${errors}")
  kvx_probe_verdict_text()
endfunction()
macro(kvx_probe_verdict_text)
  foreach(want IN LISTS C_EXPECT)
    string(FIND "${errors}" "${want}" at)
    if(at LESS 0)
      message("FAIL ${name}: expected [${want}], said: ${errors}")
      math(EXPR f "${failures} + 1")
      set(failures ${f} PARENT_SCOPE)
    endif()
  endforeach()
endmacro()
kvx_link_case(link_up "kvx_dispatch" "kvx_foundation\tns::homeDirectory()\n"
  EXPECT "ns::homeDirectory(): defined by kvx_foundation, so kvx_dispatch (platform/dispatch) would have to link kvx_foundation (platform/foundation), which stands above it inside platform/"
         "What to do: a lower library uses only what is at or below it")
kvx_link_case(link_down_missing "kvxSocket" "kvx_foundation\tns::homeDirectory()\n"
  EXPECT "defined by kvx_foundation (platform/foundation), which kvxSocket may link: add it to the DEPS of kvxbase/Classes/kvxSocket/CMakeLists.txt")
# Around the link: its own words first, its status kept, the symbol read from them (no
# library of lib/ defines it here).
file(WRITE ${scratch}/ld.sh "echo \"x.o: undefined reference to \\`ns::homeDirectory()'\" >&2\nexit 1\n")
execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/kvx_link_layers.sh kvx_dispatch ${CMAKE_COMMAND}
  ${CMAKE_CURRENT_LIST_DIR}/.. ${scratch} sh ${scratch}/ld.sh
  RESULT_VARIABLE rc ERROR_VARIABLE said OUTPUT_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " said "${said}")
if(rc EQUAL 0 OR NOT said MATCHES "^x.o: undefined reference to `ns::homeDirectory\\(\\)'"
   OR NOT said MATCHES "kvx_dispatch \\(platform/dispatch\\) links with -z defs"
   OR NOT said MATCHES "ns::homeDirectory\\(\\): no library built so far defines it")
  message("FAIL link_wrapper: status ${rc}, said: ${said}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE ${scratch})

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer rule case(s) failed")
endif()
message("layer rules: every case as expected")
