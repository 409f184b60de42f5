# One static library per layer folder, made of every source in that folder.
#
#   arb_library(<name> [GUI] [DEPENDS <layer libraries below it>] [LINK <outside libraries>])
#
# DEPENDS is the one place where a layer's allowed arrows are written: the
# library links them, and the layering test reads them (with their closure)
# to check every include line of the folder. Only GUI libraries may use the
# toolkit; they link it. Every layer may use the ids (ids/), made before it.
function(arb_library name)
  cmake_parse_arguments(ARG "GUI" "" "DEPENDS;LINK" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LINK})
  get_property(_ids GLOBAL PROPERTY ARB_IDS_LIBRARY)
  if(_ids)
    target_link_libraries(${name} PUBLIC ${_ids})
  endif()
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE ";" " " _deps "${ARG_DEPENDS}")
  if(ARG_GUI)
    target_link_libraries(${name} PUBLIC arb_wx)
    set(_deps "${_deps} GUI")
  endif()
  set_property(GLOBAL APPEND PROPERTY ARB_LAYERS "${name} ${_folder} ${_deps}")
endfunction()

# The named ids (ids/): headers made at build time, below every layer. Every
# arb_library links it; in the layer list it is marked EVERYWHERE, and the
# layering test lets every folder include it (and it includes nothing).
function(arb_ids_library name)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${CMAKE_BINARY_DIR}/generated)
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ARB_LAYERS "${name} ${_folder} EVERYWHERE")
  set_property(GLOBAL PROPERTY ARB_IDS_LIBRARY ${name})
endfunction()

# Writes the layers recorded so far, one line each: library, folder, the
# libraries it may use; a piece of the test support adds what it is FOR and
# its UNITS.
function(arb_write_layers file)
  get_property(_layers GLOBAL PROPERTY ARB_LAYERS)
  string(REPLACE ";" "\n" _text "${_layers}")
  file(WRITE ${file} "${_text}\n")
endfunction()

# How long one test entry may run; the sanitizer build runs several times slower.
set(ARB_TEST_TIMEOUT 300 CACHE STRING "Seconds one test entry may run")

# One piece of the test support: some units of a folder of tests/support (a
# header and its source, by stem), as one library.
#
#   arb_test_support(<name> [GUI] [FOR <layer library>] UNITS <stems>
#                    [HOOK <stem>] [DEPENDS <libraries and pieces below it>] [LINK <outside libraries>])
#
# DEPENDS is, as for a layer, the one place where the piece's allowed arrows
# are written: the layering test checks the units' include lines against it.
# FOR names the layer whose tests (and those of the layers above it) may use
# the piece; a test program links every piece made for a layer it links
# (arb_link_test_support). The HOOK unit makes the piece's hook of the test
# main (tests/support/MainHooks.h): a static object, so each program that
# links the piece takes that unit whole.
function(arb_test_support name)
  cmake_parse_arguments(ARG "GUI" "FOR;HOOK" "UNITS;DEPENDS;LINK" ${ARGN})
  set(_srcs "")
  foreach(_unit ${ARG_UNITS})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_unit}.cpp)
      list(APPEND _srcs ${CMAKE_CURRENT_SOURCE_DIR}/${_unit}.cpp)
    endif()
  endforeach()
  set(_links ${ARG_DEPENDS} ${ARG_LINK})
  if(ARG_GUI)
    list(APPEND _links arb_wx)
  endif()
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${_links})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${_links})
  endif()
  set(_units ${ARG_UNITS})
  if(ARG_HOOK)
    add_library(${name}_hook OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_HOOK}.cpp)
    target_link_libraries(${name}_hook PUBLIC ${name})
    set_property(TARGET ${name} PROPERTY ARB_TEST_HOOK ${name}_hook)
    list(APPEND _units ${ARG_HOOK})
  endif()
  set_property(TARGET ${name} PROPERTY ARB_TEST_FOR "${ARG_FOR}")
  set_property(GLOBAL APPEND PROPERTY ARB_TEST_PIECES ${name})
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_line "${name} ${_folder} ${ARG_DEPENDS}")
  if(ARG_GUI)
    string(APPEND _line " GUI")
  endif()
  if(ARG_FOR)
    string(APPEND _line " FOR ${ARG_FOR}")
  endif()
  string(REPLACE ";" " " _line "${_line} UNITS ${_units}")
  set_property(GLOBAL APPEND PROPERTY ARB_LAYERS "${_line}")
endfunction()

# The targets a list of libraries reaches through their links, themselves included.
function(_arb_link_closure out)
  set(_seen "")
  set(_todo ${ARGN})
  while(_todo)
    list(POP_FRONT _todo _lib)
    if(NOT TARGET ${_lib} OR _lib IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_lib})
    get_target_property(_links ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_links)
      list(APPEND _todo ${_links})
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# Links a test program with the pieces of the test support made for the
# layers it links, and with the hooks of every piece it then reaches; call it
# after the program's own target_link_libraries.
function(arb_link_test_support target)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  _arb_link_closure(_reach ${_libs})
  get_property(_pieces GLOBAL PROPERTY ARB_TEST_PIECES)
  set(_chosen "")
  foreach(_piece ${_pieces})
    get_target_property(_for ${_piece} ARB_TEST_FOR)
    if(_for AND _for IN_LIST _reach)
      list(APPEND _chosen ${_piece})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${_chosen})
  _arb_link_closure(_reach ${_libs} ${_chosen})
  foreach(_piece ${_pieces})
    get_target_property(_hook ${_piece} ARB_TEST_HOOK)
    if(_hook AND _piece IN_LIST _reach)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${_hook}>)
    endif()
  endforeach()
endfunction()

# One test program per test folder, made of every test source in it.
function(arb_test_folder name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} arbtestmain GTest::gtest)
  arb_link_test_support(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARB_TEST_TIMEOUT})
endfunction()

# Tests that talk to the real test servers: every source in live/ (plus any
# extra sources given with SOURCES) in one program run as one ctest entry, so
# the servers start once for all of them. FILTER, when given, is the entry's
# gtest filter, for cases that run in entries of their own.
function(arb_live_test_folder name)
  cmake_parse_arguments(ARG "" "FILTER" "SOURCES;LIBS" ${ARGN})
  file(GLOB _live CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/live/*.cpp)
  add_executable(${name} ${_live} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} arbtestmain GTest::gtest)
  arb_link_test_support(${name})
  if(ARG_FILTER)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=${ARG_FILTER})
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARB_TEST_TIMEOUT})
endfunction()

# The address sanitizer's options scripts/test-sanitizers.sh runs the suite
# with; empty in other builds.
set(ARB_ASAN_OPTIONS "" CACHE STRING "ASAN_OPTIONS the sanitizer suite runs with")

# The entries run with the sanitizer suite's options but without its leak
# check. Only for a leak of a system library that no suppression can name
# without hiding ours: each use says which. (A detect_leaks in LSAN_OPTIONS
# would win over this one; the suite's sets none.)
function(arb_without_leak_check)
  string(REPLACE "detect_leaks=1" "detect_leaks=0" _options "${ARB_ASAN_OPTIONS}")
  if(NOT _options MATCHES "detect_leaks=0")
    string(JOIN ":" _options ${_options} "detect_leaks=0")
  endif()
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=${_options}")
endfunction()

# One window-test program per GUI test folder, run under an Xvfb display of
# its own (xvfb-run starts it). Screenshots go to build/test-output/ui/.
function(arb_gui_test_folder name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} arbuitestmain GTest::gtest)
  arb_link_test_support(${name})
  target_compile_definitions(${name} PRIVATE ARB_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  add_dependencies(${name} arbresource)
  add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARB_TEST_TIMEOUT})
endfunction()
