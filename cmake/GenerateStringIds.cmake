# Makes the header of string ids from the string table.
#
#   cmake -DSTRINGS=<strings.txt> -DOUTPUT=<StringIds.h> -P GenerateStringIds.cmake
#
# Each line of the table is "id<TAB>name<TAB>text" ('#' starts a comment
# line). Fails, naming the line, on a line without a name, an id that is no
# number from 1 to 65535, a name that is not kStr and a capitalised
# identifier, and on an id or a name given twice.

include(${CMAKE_CURRENT_LIST_DIR}/IdHeader.cmake)

if(NOT STRINGS OR NOT OUTPUT)
  message(FATAL_ERROR "GenerateStringIds: give -DSTRINGS=<table> and -DOUTPUT=<header>")
endif()

file(READ "${STRINGS}" _table)
# Semicolons and brackets in the texts would cut CMake's lists; only the
# first two columns matter here.
string(REPLACE ";" "," _table "${_table}")
string(REPLACE "[" "(" _table "${_table}")
string(REPLACE "]" ")" _table "${_table}")
string(REPLACE "\r" "" _table "${_table}")
string(REPLACE "\n" ";" _lines "${_table}")

set(_body "")
set(_count 0)
set(_number 0)
set(_faults "")
# A fault of the line being read; all of them are told at the end.
function(_fault text)
  set(_faults "${_faults}\n  ${STRINGS}:${_number}: ${text}" PARENT_SCOPE)
endfunction()
foreach(_line IN LISTS _lines)
  math(EXPR _number "${_number} + 1")
  if(_line STREQUAL "" OR _line MATCHES "^#")
    continue()
  endif()
  if(NOT _line MATCHES "^([^\t]*)\t([^\t]*)\t")
    _fault("not \"id<TAB>name<TAB>text\"")
    continue()
  endif()
  set(_id "${CMAKE_MATCH_1}")
  set(_name "${CMAKE_MATCH_2}")
  if(NOT _id MATCHES "^[1-9][0-9]*$" OR _id GREATER 65535)
    _fault("id \"${_id}\" is no number from 1 to 65535")
  elseif(NOT _name MATCHES "^kStr[A-Z][A-Za-z0-9]*$")
    _fault("name \"${_name}\" is not kStr and a capitalised identifier")
  else()
    if(DEFINED _line_of_id_${_id})
      _fault("id ${_id} is given on line ${_line_of_id_${_id}} already")
    endif()
    if(DEFINED _line_of_name_${_name})
      _fault("name ${_name} is given on line ${_line_of_name_${_name}} already")
    endif()
    set(_line_of_id_${_id} ${_number})
    set(_line_of_name_${_name} ${_number})
    string(APPEND _body "constexpr unsigned ${_name} = ${_id};\n")
    math(EXPR _count "${_count} + 1")
  endif()
endforeach()

if(_faults)
  message(FATAL_ERROR "The string table cannot be made into string ids:${_faults}")
endif()
if(_count EQUAL 0)
  message(FATAL_ERROR "The string table ${STRINGS} holds no strings")
endif()

set(_header "#pragma once
// The ids of the string table, made from resources/strings.txt at build time
// (cmake/GenerateStringIds.cmake): edit the table, not this file.

namespace ids {

${_body}
} // namespace ids
")

arb_write_id_header("${OUTPUT}" "${_header}")
