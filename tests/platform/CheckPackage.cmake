# The Windows release archive as `--target package` makes it: CPack's ZIP,
# holding the module as VeskAutoParts64.p (byte for byte the built DLL) and
# README.txt, nothing else, at the top of the archive.
#
#   cmake -DCPACK=cpack -DCONFIG=<build>/CPackConfig.cmake -DDLL=<dll>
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
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/unpacked/VeskAutoParts64.p ${DLL}
                RESULT_VARIABLE different)
if(different)
  fail("VeskAutoParts64.p differs from ${DLL}")
endif()
file(READ ${WORK}/unpacked/README.txt text)
if(NOT text MATCHES "Add Plugins" OR NOT text MATCHES "VeskAutoParts64\\.p")
  fail("README.txt does not say how to add VeskAutoParts64.p to Modeler")
endif()
message(STATUS "${zips}: VeskAutoParts64.p (the DLL) and README.txt")
