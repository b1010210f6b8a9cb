# The Mac OS X i386 release archive as `--target package` makes it: CPack's
# ZIP holding README.txt, VeskAutoPartsMac.p and the bundle folder
# VeskAutoPartsMac.bundle (Contents/Info.plist, Contents/MacOS/VeskAutoPartsMac),
# nothing else; both copies of the module are the built bundle byte for byte,
# and the folder's Info.plist names its executable.
#
#   cmake -DARCHIVE=<zip> -DBUNDLE=<built bundle> -DWORK=<folder> -P CheckMacPackage.cmake

cmake_minimum_required(VERSION 3.21)

function(fail message)
  message(FATAL_ERROR "Mac package ${ARCHIVE}: ${message}")
endfunction()

if(NOT ARCHIVE MATCHES "/VeskAutoParts-[0-9.]+-macos-i386\\.zip$" OR NOT EXISTS "${ARCHIVE}")
  fail("no archive named VeskAutoParts-<version>-macos-i386.zip")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ARCHIVE} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "(^|/)$")
list(SORT entries)
set(expected README.txt VeskAutoPartsMac.bundle/Contents/Info.plist
    VeskAutoPartsMac.bundle/Contents/MacOS/VeskAutoPartsMac VeskAutoPartsMac.p)
if(NOT status EQUAL 0 OR NOT entries STREQUAL "${expected}")
  fail("holds [${entries}], expected [${expected}]")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ARCHIVE} WORKING_DIRECTORY ${WORK})
file(SHA256 ${BUNDLE} built)
foreach(copy IN ITEMS VeskAutoPartsMac.p VeskAutoPartsMac.bundle/Contents/MacOS/VeskAutoPartsMac)
  file(SHA256 ${WORK}/${copy} shipped)
  if(NOT shipped STREQUAL built)
    fail("${copy} is not the built bundle")
  endif()
endforeach()
file(READ ${WORK}/VeskAutoPartsMac.bundle/Contents/Info.plist plist)
if(NOT plist MATCHES "<key>CFBundleExecutable</key>[ \n]*<string>VeskAutoPartsMac</string>")
  fail("Info.plist does not name VeskAutoPartsMac as its executable")
endif()
message(STATUS "Mac package: ${entries}")
