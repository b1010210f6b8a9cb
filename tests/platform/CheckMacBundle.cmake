# The Mac OS X i386 bundle as built, read with the llvm tools: what dyld
# and the host would find in it.
#
# - The header: a 32-bit i386 MH_BUNDLE, two-level, for dyld; the load
#   commands of such a bundle alone, for Mac OS X 10.7, loading
#   /usr/lib/libSystem.B.dylib and /usr/lib/libc++.1.dylib and nothing else.
# - The exports: `__mod_descrip` and `_UserNames`, nothing else; the symbol
#   table holds those and the imports alone (no local symbol, no stab).
# - Every import comes from one of the two libraries.
# - Every word of the pointer sections of __DATA (__data, where the build
#   moves the compiler's pointer slots, __nl_symbol_ptr, __la_symbol_ptr)
#   is bound or rebased; a word left as it is would be a zero or an address
#   of the unslid bundle when it is loaded.
# - Every absolute operand of __TEXT's code (a memory operand with no
#   register, or an immediate that points into __DATA) has a text rebase,
#   in a section flagged S_ATTR_LOC_RELOC (LOC_RELOC), without which dyld
#   faults writing read-only text.
# - No text of the file names the source or the build folder.
#
#   cmake -DOBJDUMP=llvm-objdump -DNM=llvm-nm -DBUNDLE=<file>
#         -DSOURCE_DIR=<project> -DBINARY_DIR=<build> -P CheckMacBundle.cmake

cmake_minimum_required(VERSION 3.21)

function(fail message)
  message(FATAL_ERROR "Mac i386 bundle ${BUNDLE}: ${message}")
endfunction()

function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    fail("`${command}` failed (${status}):\n${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Lines of `text` as a list (semicolons, none in these tools' output, kept out).
function(lines out text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${BUNDLE}")
  fail("no such file")
endif()

# The header and load commands.
run(headers ${OBJDUMP} --macho --private-headers ${BUNDLE})
if(NOT headers MATCHES "MH_MAGIC +I386 +ALL +0x00 +BUNDLE +[0-9]+ +[0-9]+ +NOUNDEFS DYLDLINK TWOLEVEL\n")
  fail("not a two-level i386 MH_BUNDLE for dyld:\n${headers}")
endif()
string(REGEX MATCHALL "\n +cmd [A-Z_]+" commands "${headers}")
string(REGEX REPLACE "\n +cmd " "" commands "${commands}")
set(allowed LC_SEGMENT LC_DYLD_INFO_ONLY LC_SYMTAB LC_DYSYMTAB LC_VERSION_MIN_MACOSX
    LC_SOURCE_VERSION LC_UUID LC_LOAD_DYLIB LC_FUNCTION_STARTS LC_DATA_IN_CODE)
foreach(command IN LISTS commands)
  if(NOT command IN_LIST allowed)
    fail("load command ${command}, which a released bundle does not carry")
  endif()
endforeach()
string(REGEX MATCHALL "cmd LC_VERSION_MIN_MACOSX\n +cmdsize [0-9]+\n +version [0-9.]+" minimum "${headers}")
if(NOT minimum MATCHES "version 10\\.7$")
  fail("not for Mac OS X 10.7: ${minimum}")
endif()
string(REGEX MATCHALL "name [^ ]+ \\(offset" dylibs "${headers}")
if(NOT dylibs STREQUAL "name /usr/lib/libSystem.B.dylib (offset;name /usr/lib/libc++.1.dylib (offset")
  fail("loads other libraries than libSystem.B.dylib and libc++.1.dylib: ${dylibs}")
endif()

# The exports, and a symbol table of exports and imports alone.
run(trie ${OBJDUMP} --macho --exports-trie ${BUNDLE})
string(REGEX MATCHALL "0x[0-9A-F]+  [^\n]+" exports "${trie}")
string(REGEX REPLACE "0x[0-9A-F]+  " "" exports "${exports}")
if(NOT exports STREQUAL "_UserNames;__mod_descrip")
  fail("exports ${exports}; expected __mod_descrip and _UserNames alone")
endif()
run(symbols ${NM} -a -m ${BUNDLE})
lines(symbols "${symbols}")
foreach(symbol IN LISTS symbols)
  if(symbol STREQUAL "")
    continue()
  elseif(symbol MATCHES "^ +\\(undefined\\) external [^ ]+ \\(from (libSystem|libc\\+\\+)\\)$")
    continue()
  elseif(symbol MATCHES "^[0-9a-f]+ \\([^)]+\\) external (__mod_descrip|_UserNames)$")
    continue()
  endif()
  fail("a symbol other than the exports and the imports from the two libraries: ${symbol}")
endforeach()
run(all ${NM} -a ${BUNDLE})
if(all MATCHES "\n[0-9a-f ]+ - ")
  fail("a stab (debug map) symbol:\n${all}")
endif()

# The sections: the pointer words of __DATA and the flagged ranges of __TEXT.
lines(header_lines "${headers}")
set(pointer_words)
set(flagged)
set(text_sections)
foreach(line IN LISTS header_lines)
  if(line MATCHES "^ +sectname (.+)$")
    set(name ${CMAKE_MATCH_1})
  elseif(line MATCHES "^ +segname (.+)$")
    set(segment ${CMAKE_MATCH_1})
  elseif(line MATCHES "^ +vmaddr (0x[0-9a-f]+)$")
    math(EXPR vmaddr_${segment} "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ +vmsize (0x[0-9a-f]+)$")
    math(EXPR vmend_${segment} "${vmaddr_${segment}} + ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ +addr (0x[0-9a-f]+)$")
    math(EXPR address "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ +size (0x[0-9a-f]+)$")
    math(EXPR end "${address} + ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^attributes (.*)$")
    set(attributes "${CMAKE_MATCH_1}")
    if(segment STREQUAL "__TEXT" AND NOT DEFINED first_text)
      set(first_text ${address})
    endif()
    if(segment STREQUAL "__TEXT" AND attributes MATCHES "LOC_RELOC")
      list(APPEND flagged "${address}-${end}")
    endif()
    if(segment STREQUAL "__TEXT" AND attributes MATCHES "INSTRUCTIONS")
      list(APPEND text_sections ${name})
    endif()
    if(segment STREQUAL "__DATA" AND name MATCHES "^(__data|__nl_symbol_ptr|__la_symbol_ptr)$")
      foreach(word RANGE ${address} ${end} 4)
        if(word LESS end)
          list(APPEND pointer_words ${word})
        endif()
      endforeach()
    endif()
  endif()
endforeach()

# Every rebased, bound and lazily bound address. llvm-objdump 14 prints a
# __TEXT rebase from the segment's first section instead of its start:
# either address is taken.
math(EXPR text_shift "${first_text} - ${vmaddr___TEXT}")
run(rebases ${OBJDUMP} --macho --rebase ${BUNDLE})
run(binds ${OBJDUMP} --macho --bind ${BUNDLE})
run(lazy ${OBJDUMP} --macho --lazy-bind ${BUNDLE})
set(fixed)
set(text_rebases)
lines(entries "${rebases}\n${binds}\n${lazy}")
foreach(entry IN LISTS entries)
  if(entry MATCHES "^(__[A-Z]+) +__[a-z_]+ +(0x[0-9A-F]+) ")
    math(EXPR at "${CMAKE_MATCH_2}")
    list(APPEND fixed ${at})
    if(CMAKE_MATCH_1 STREQUAL "__TEXT")
      math(EXPR shifted "${at} - ${text_shift}")
      list(APPEND text_rebases ${at} ${shifted})
    endif()
  endif()
endforeach()
# Every absolute operand of the code, rebased inside a flagged section.
set(checked 0)
set(dyld_private)
foreach(section IN LISTS text_sections)
  run(code ${OBJDUMP} -d --section=${section} ${BUNDLE})
  lines(instructions "${code}")
  foreach(instruction IN LISTS instructions)
    if(NOT instruction MATCHES "^ +([0-9a-f]+): ([0-9a-f ]+)\t([a-z]+)\t?([^#]*)")
      continue()
    endif()
    math(EXPR at "0x${CMAKE_MATCH_1}")
    set(bytes "${CMAKE_MATCH_2}")
    set(mnemonic "${CMAKE_MATCH_3}")
    set(operands "${CMAKE_MATCH_4}")
    set(value "")
    if(operands MATCHES "(^|[ ,*])([0-9]+)($|,| )")
      set(value ${CMAKE_MATCH_2})  # a memory operand without a register
    elseif(operands MATCHES "\\$([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL vmaddr___DATA
           AND CMAKE_MATCH_1 LESS vmend___DATA)
      set(value ${CMAKE_MATCH_1})  # an immediate address inside __DATA
    endif()
    if(value STREQUAL "")
      continue()
    endif()
    # The operand's place: its four bytes, least significant first.
    math(EXPR hex "${value}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" hex "${hex}")
    string(LENGTH "${hex}" length)
    math(EXPR padding "8 - ${length}")
    string(REPEAT "0" ${padding} zeros)
    set(hex "${zeros}${hex}")
    string(SUBSTRING "${hex}" 6 2 b0)
    string(SUBSTRING "${hex}" 4 2 b1)
    string(SUBSTRING "${hex}" 2 2 b2)
    string(SUBSTRING "${hex}" 0 2 b3)
    string(FIND "${bytes}" "${b0} ${b1} ${b2} ${b3}" place)
    math(EXPR operand "${at} + ${place} / 3")
    math(EXPR shown "${operand}" OUTPUT_FORMAT HEXADECIMAL)
    if(place LESS 0 OR NOT operand IN_LIST text_rebases)
      fail("the absolute operand at ${shown} (${section}: ${instruction}) has no text rebase")
    endif()
    set(in_flagged OFF)
    foreach(range IN LISTS flagged)
      string(REPLACE "-" ";" range "${range}")
      list(GET range 0 begin)
      list(GET range 1 end)
      if(operand GREATER_EQUAL begin AND operand LESS end)
        set(in_flagged ON)
      endif()
    endforeach()
    if(NOT in_flagged)
      fail("the text rebase at ${shown} (${section}) lies in no section flagged LOC_RELOC")
    endif()
    math(EXPR checked "${checked} + 1")
    # The stub helper pushes dyld's own word for the bundle, which dyld fills.
    if(section STREQUAL "__stub_helper" AND mnemonic STREQUAL "pushl")
      list(APPEND dyld_private ${value})
    endif()
  endforeach()
endforeach()

foreach(word IN LISTS pointer_words)
  if(NOT word IN_LIST fixed AND NOT word IN_LIST dyld_private)
    math(EXPR word "${word}" OUTPUT_FORMAT HEXADECIMAL)
    fail("the pointer slot at ${word} is neither bound nor rebased")
  endif()
endforeach()


# No build path.
file(STRINGS ${BUNDLE} texts)
foreach(text IN LISTS texts)
  foreach(folder IN ITEMS "${SOURCE_DIR}" "${BINARY_DIR}")
    string(FIND "${text}" "${folder}" found)
    if(found GREATER_EQUAL 0)
      fail("names the folder ${folder}: ${text}")
    endif()
  endforeach()
endforeach()
list(LENGTH pointer_words words)
message(STATUS "Mac i386 bundle: ${words} pointer slots bound or rebased, ${checked} absolute text operands rebased in flagged sections")
