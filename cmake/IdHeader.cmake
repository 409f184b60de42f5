# What the id-header generators share.

# Writes the header only when its text changes, so an edited table that names
# the same ids recompiles nothing; written beside and renamed, so a failed
# write leaves no half header.
function(arb_write_id_header path text)
  set(_current "")
  if(EXISTS "${path}")
    file(READ "${path}" _current)
  endif()
  if(NOT _current STREQUAL text)
    file(WRITE "${path}.part" "${text}")
    file(RENAME "${path}.part" "${path}")
  endif()
endfunction()
