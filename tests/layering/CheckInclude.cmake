# Compiles one line, `#include "HEADER"`, with the include roots of a target
# and checks the outcome: EXPECT=compiles needs it to compile, EXPECT=refused
# needs the compiler to stop because it cannot find HEADER.
#   cmake -DCOMPILER=c++ "-DROOTS=dir|dir" -DHEADER=standin/Host.h
#         -DEXPECT=refused -DWORK=dir -P CheckInclude.cmake
foreach(variable COMPILER ROOTS HEADER EXPECT WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckInclude: ${variable} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK})
set(probe ${WORK}/probe.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
string(REPLACE "|" ";" roots "${ROOTS}")
set(flags)
foreach(root IN LISTS roots)
  list(APPEND flags -I${root})
endforeach()
execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only ${flags} ${probe}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(EXPECT STREQUAL "compiles")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "including ${HEADER} should compile with these roots:\n${output}")
  endif()
elseif(EXPECT STREQUAL "refused")
  string(REPLACE "." "\\." header_pattern "${HEADER}")
  # GCC: "HEADER: No such file or directory"; clang: "'HEADER' file not found".
  if(status EQUAL 0)
    message(FATAL_ERROR "including ${HEADER} compiled, but these roots must not reach it")
  elseif(NOT output MATCHES "${header_pattern}: No such file|'${header_pattern}' file not found")
    message(FATAL_ERROR "including ${HEADER} failed, but not for want of the file:\n${output}")
  endif()
else()
  message(FATAL_ERROR "CheckInclude: EXPECT must be compiles or refused, not ${EXPECT}")
endif()
