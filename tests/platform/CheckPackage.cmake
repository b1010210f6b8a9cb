# The Windows release archive as `--target package` makes it: CPack's ZIP,
# holding the module as VeskAutoParts64.p (byte for byte the stripped copy
# the build makes, SHIPPED) and README.txt, nothing else, at the top of the
# archive. The .p carries no debug section and no path of the build
# machine: neither the source nor the build folder, nor any other path of a
# source file (the compiler runtime's).
#
#   cmake -DCPACK=cpack -DCONFIG=<build>/CPackConfig.cmake -DSHIPPED=<VeskAutoParts64.p>
#         -DOBJDUMP=<objdump> -DSOURCE_DIR=<project> -DBINARY_DIR=<build>
#         -DWORK=<folder> -P CheckPackage.cmake

cmake_minimum_required(VERSION 3.21)

function(fail message)
  message(FATAL_ERROR "Windows package: ${message}")
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out ${WORK}/unpacked)
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${WORK}/out
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("cpack failed (${status}):\n${out}\n${err}")
endif()
file(GLOB zips ${WORK}/out/*.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
  fail("expected one zip in ${WORK}/out, found: ${zips}")
endif()
if(NOT zips MATCHES "/VeskAutoParts-[0-9.]+-win64\\.zip$")
  fail("the archive is named ${zips}, expected VeskAutoParts-<version>-win64.zip")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zips} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
string(REPLACE "\n" ";" entries "${listing}")
list(REMOVE_ITEM entries "")
list(SORT entries)
if(NOT entries STREQUAL "README.txt;VeskAutoParts64.p")
  fail("the archive holds [${entries}], expected README.txt and VeskAutoParts64.p")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zips} WORKING_DIRECTORY ${WORK}/unpacked
                RESULT_VARIABLE status)
set(shipped ${WORK}/unpacked/VeskAutoParts64.p)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${shipped} ${SHIPPED}
                RESULT_VARIABLE different)
if(different)
  fail("VeskAutoParts64.p differs from ${SHIPPED}")
endif()

# No debug information: no section named .debug_* (nor the older .stab*).
execute_process(COMMAND ${OBJDUMP} -h ${shipped} RESULT_VARIABLE status OUTPUT_VARIABLE sections
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("objdump -h failed on VeskAutoParts64.p (${status}): ${err}")
endif()
string(REGEX MATCHALL "[ \t](\.debug_[a-z_]+|\.stab[a-z]*)[ \t]" debug "${sections}")
if(debug)
  string(REGEX REPLACE "[ \t]" "" debug "${debug}")
  list(JOIN debug ", " debugText)
  fail("VeskAutoParts64.p carries debug sections: ${debugText}")
endif()

# No build path: no text of the file (a run of printable bytes) names the
# source or the build folder, or ends in a path to a source file.
function(escape text out)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
escape("${SOURCE_DIR}" sourcePattern)
escape("${BINARY_DIR}" buildPattern)
set(sourceFile "[A-Za-z0-9_.+-]*[/\\][A-Za-z0-9_.+/\\-]*\\.(c|cc|cpp|cxx|h|hpp|S)$")
file(STRINGS ${shipped} paths REGEX "${sourcePattern}|${buildPattern}|${sourceFile}")
list(LENGTH paths pathCount)
if(pathCount GREATER 0)
  set(first)
  foreach(path IN LISTS paths)
    string(SUBSTRING "${path}" 0 100 path)
    list(APPEND first "${path}")
    list(LENGTH first shown)
    if(shown EQUAL 5)
      break()
    endif()
  endforeach()
  list(JOIN first "\n  " firstText)
  fail("VeskAutoParts64.p names build paths (${pathCount} texts), among them:\n  ${firstText}")
endif()
file(SIZE ${shipped} size)
message(STATUS "${zips}: VeskAutoParts64.p (${size} bytes, stripped) and README.txt")
