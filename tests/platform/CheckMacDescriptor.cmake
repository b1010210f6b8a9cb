# The module's descriptor as the Mac OS X i386 bundle holds it, checked on a
# machine with no Mach-O linker and no macOS SDK: clang compiles the
# descriptor's translation unit for i386-apple-macosx, and the object must
# hold `__mod_descrip` (the C name `_mod_descrip`) as an external data
# symbol whose 24 bytes are the sync word, version 3 and machine word 0x400
# followed by three 4-byte pointers relocated to Startup, Shutdown and the
# server records. Also the empty `_UserNames` tag-information table, exported beside it.
# The compile itself runs the host headers' layout checks with 4-byte pointers
# (host/Layout.h), as the i386 compiler lays the records out.
#
#   cmake -DCLANG=clang++ -DNM=llvm-nm -DOBJDUMP=llvm-objdump
#         -DSOURCE_DIR=<project> -DOBJECT=<out.o> -P CheckMacDescriptor.cmake

cmake_minimum_required(VERSION 3.21)

function(fail message)
  message(FATAL_ERROR "Mac i386 descriptor: ${message}")
endfunction()

function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    fail("`${command}` failed (${status}):\n${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Compile as the module is compiled: hidden visibility, warnings as errors;
# only the compiler's own headers, as there is no SDK.
run(ignored ${CLANG} -target i386-apple-macosx10.7 -std=c++17 -ffreestanding -nostdlibinc
    -fvisibility=hidden -fvisibility-inlines-hidden -Wall -Wextra -Wpedantic -Werror
    -I${SOURCE_DIR} -c ${SOURCE_DIR}/module/EntryPoints.cpp -o ${OBJECT})

run(format ${OBJDUMP} -h ${OBJECT})
if(NOT format MATCHES "file format mach-o 32-bit i386")
  fail("${OBJECT} is not a 32-bit i386 Mach-O object:\n${format}")
endif()

# The symbols: address, section, external or not.
run(symbols ${NM} -m ${OBJECT})
message(STATUS "Symbols of ${OBJECT}:\n${symbols}")
function(symbol name section out)
  if(NOT symbols MATCHES "([0-9a-f]+) \\(([^)]+)\\) ([-a-z ]+) ${name}\n")
    fail("no symbol ${name}")
  endif()
  set(address ${CMAKE_MATCH_1})
  set(where ${CMAKE_MATCH_2})
  set(kind ${CMAKE_MATCH_3})
  if(NOT kind STREQUAL "external")
    fail("${name} is ${kind}, not external (the bundle could not export it)")
  endif()
  if(NOT where MATCHES "${section}")
    fail("${name} is in (${where}), expected ${section}")
  endif()
  set(${out} ${address} PARENT_SCOPE)
endfunction()
symbol(__mod_descrip "^__DATA," descriptor)
symbol(_UserNames "^__(DATA|TEXT),__const$" userNames)
foreach(name _Startup _Shutdown)
  if(NOT symbols MATCHES "([0-9a-f]+) \\(__TEXT,__text\\) [-a-z ]+ ${name}\n")
    fail("no function ${name}")
  endif()
  set(${name} ${CMAKE_MATCH_1})
endforeach()
if(NOT symbols MATCHES "([0-9a-f]+) \\(__DATA,__const\\) [-a-z ]+ [_A-Za-z0-9]*ServerDesc\n")
  fail("no ServerDesc in (__DATA,__const)")
endif()
set(serverDesc ${CMAKE_MATCH_1})

# Bytes of a section, as `address byte byte ...` lines, into bytes_<address>.
function(read_section segment section)
  run(dump ${OBJDUMP} --macho --section=${segment},${section} ${OBJECT})
  string(REGEX MATCHALL "[0-9a-f]+\t[0-9a-f ]+" rows "${dump}")
  set(first "")
  foreach(row IN LISTS rows)
    string(REGEX MATCHALL "[0-9a-f]+" fields "${row}")
    list(POP_FRONT fields address)
    math(EXPR at "0x${address}")
    if(first STREQUAL "")
      set(first ${at})
    endif()
    foreach(byte IN LISTS fields)
      set(bytes_${at} ${byte} PARENT_SCOPE)
      math(EXPR at "${at} + 1")
    endforeach()
  endforeach()
  set(${segment}_${section}_start ${first} PARENT_SCOPE)
endfunction()
# The little-endian 32-bit word at `address` (a number), as 0x########.
function(word address out)
  set(hex "")
  foreach(i 3 2 1 0)
    math(EXPR at "${address} + ${i}")
    if(NOT DEFINED bytes_${at})
      fail("no byte at ${at}: the symbol is shorter than expected")
    endif()
    string(APPEND hex ${bytes_${at}})
  endforeach()
  set(${out} 0x${hex} PARENT_SCOPE)
endfunction()

read_section(__DATA __const)
read_section(__TEXT __const)

# The three 32-bit words, then the three pointers' stored offsets.
math(EXPR base "0x${descriptor}")
set(expected 0x04121994 0x00000003 0x00000400 0x${_Startup} 0x${_Shutdown} 0x${serverDesc})
set(fields sync version machine startup shutdown servers)
foreach(i RANGE 5)
  list(GET fields ${i} field)
  list(GET expected ${i} want)
  math(EXPR offset "4 * ${i}")
  math(EXPR at "${base} + ${offset}")
  word(${at} got)
  math(EXPR got "${got}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR want "${want}" OUTPUT_FORMAT HEXADECIMAL)
  if(NOT got STREQUAL want)
    fail("${field} (byte ${offset} of the descriptor) holds ${got}, expected ${want}")
  endif()
endforeach()

# The pointers must be relocated (to the sections of their targets).
run(relocations ${OBJDUMP} --macho -r ${OBJECT})
math(EXPR sectionStart "${__DATA___const_start}")
set(targets "__TEXT,__text" "__TEXT,__text" "__DATA,__const")
foreach(i 0 1 2)
  math(EXPR offset "${base} + 12 + 4 * ${i} - ${sectionStart}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" offset ${offset})
  string(LENGTH ${offset} length)
  math(EXPR pad "8 - ${length}")
  string(REPEAT 0 ${pad} zeros)
  list(GET targets ${i} target)
  math(EXPR pointer "${i} + 3")
  list(GET fields ${pointer} field)
  if(NOT relocations MATCHES "\n${zeros}${offset} [^\n]*\\(${target}\\)")
    fail("pointer ${field} is not relocated to ${target}")
  endif()
endforeach()

# The empty tag-information table: its end entry, two zero words.
math(EXPR names "0x${userNames}")
foreach(i 0 1)
  math(EXPR at "${names} + 4 * ${i}")
  word(${at} got)
  if(NOT got STREQUAL "0x00000000")
    fail("UserNames word ${i} holds ${got}, expected 0")
  endif()
endforeach()

message(STATUS "__mod_descrip: sync 0x04121994, version 3, machine 0x400, "
               "pointers to _Startup, _Shutdown, ServerDesc; _UserNames {0, 0}")
