# Writes the command-id header from the command list, after checking the list
# against the menus and toolbars that name the ids.
#
#   cmake -DLIST=<commands.txt> -DRESOURCES=<resources folder> -DOUTPUT=<CommandIds.h>
#         -P GenerateCommandIds.cmake
#
# Fails on a line that is no "id<TAB>Name", an id or a name given twice, and
# an id of a menu item or toolbar button that the list lacks.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/IdHeader.cmake)

foreach(_arg LIST RESOURCES OUTPUT)
  if(NOT DEFINED ${_arg})
    message(FATAL_ERROR "GenerateCommandIds: ${_arg} not given")
  endif()
endforeach()

file(STRINGS "${LIST}" _lines ENCODING UTF-8)
set(_faults "")
set(_ids "")
set(_names "")
set(_body "")
set(_number 0)
foreach(_line IN LISTS _lines)
  math(EXPR _number "${_number} + 1")
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT _line MATCHES "^([0-9]+)\t([A-Z][A-Za-z0-9]*)$")
    string(APPEND _faults "\n  ${LIST}:${_number}: not \"id<TAB>Name\": ${_line}")
    continue()
  endif()
  set(_id "${CMAKE_MATCH_1}")
  set(_name "${CMAKE_MATCH_2}")
  if(_id IN_LIST _ids)
    string(APPEND _faults "\n  ${LIST}:${_number}: id ${_id} listed before")
  endif()
  if(_name IN_LIST _names)
    string(APPEND _faults "\n  ${LIST}:${_number}: name ${_name} listed before")
  endif()
  list(APPEND _ids "${_id}")
  list(APPEND _names "${_name}")
  string(APPEND _body "constexpr uint32_t kCmd${_name} = ${_id};\n")
endforeach()

file(GLOB _resources "${RESOURCES}/menu/*.xrc" "${RESOURCES}/toolbar/*.xrc")
if(NOT _resources)
  string(APPEND _faults "\n  no menus or toolbars in ${RESOURCES}")
endif()
foreach(_file IN LISTS _resources)
  file(STRINGS "${_file}" _items REGEX "class=\"(wxMenuItem|tool)\" name=\"[0-9]+\"")
  foreach(_item IN LISTS _items)
    string(REGEX MATCH "class=\"(wxMenuItem|tool)\" name=\"([0-9]+)\"" _found "${_item}")
    if(NOT CMAKE_MATCH_2 IN_LIST _ids)
      string(APPEND _faults "\n  ${_file}: command ${CMAKE_MATCH_2} is not in ${LIST}")
    endif()
  endforeach()
endforeach()

if(_faults)
  message(FATAL_ERROR "The command list does not hold:${_faults}")
endif()

set(_text "#pragma once
// The program's command ids, made from resources/commands.txt by
// cmake/GenerateCommandIds.cmake at build time; change the list, not this.

#include <cstdint>

namespace ids {
${_body}} // namespace ids
")
arb_write_id_header("${OUTPUT}" "${_text}")
