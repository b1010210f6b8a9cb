# Fails unless FILE's code holds at least MINIMUM prefetch instructions in
# the functions whose demangled names match FUNCTIONS (a regular
# expression). The sources ask for these hints; a compiler that takes a
# prefetch-only helper for one without effects deletes them without a word,
# and only the disassembly shows it. GNU objdump puts a space after the
# mnemonic, llvm-objdump (the clang builds' objdump) a tab. Run as:
#   cmake -DOBJDUMP=... -DFILE=... -DFUNCTIONS=... -DMINIMUM=... -P CheckPrefetch.cmake
execute_process(COMMAND ${OBJDUMP} -d -C --no-show-raw-insn ${FILE}
                OUTPUT_VARIABLE listing ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${FILE} (${status}): ${err}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(inside FALSE)
set(found 0)
set(functions)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
    set(name "${CMAKE_MATCH_1}")
    set(inside FALSE)
    if(name MATCHES "${FUNCTIONS}")
      set(inside TRUE)
      list(APPEND functions "${name}")
    endif()
  elseif(inside AND line MATCHES "\t(prefetch[a-z0-9]*|prfm)[ \t]")
    math(EXPR found "${found} + 1")
  endif()
endforeach()
if(NOT functions)
  message(FATAL_ERROR "${FILE} has no function matching '${FUNCTIONS}'")
endif()
if(found LESS MINIMUM)
  message(FATAL_ERROR "${FILE}: ${found} prefetch instructions in [${functions}]; "
                      "the sources ask for at least ${MINIMUM}")
endif()
message(STATUS "${FILE}: ${found} prefetch instructions in [${functions}]")
