# Fails unless the module file defines exactly one dynamic symbol of its
# own, _mod_descrip. Run as: cmake -DNM=... -DMODULE=... -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names ${name})
endforeach()
if(NOT names STREQUAL "_mod_descrip")
  message(FATAL_ERROR "${MODULE} exports [${names}]; expected _mod_descrip alone")
endif()
message(STATUS "${MODULE} exports _mod_descrip alone")
