# A Windows DLL's export and import tables, read with objdump: the DLL must
# export exactly the names in EXPORTS and import only from Windows' own
# system DLLs, so that it loads on a machine without any compiler runtime
# (libstdc++, libgcc, winpthread, the Visual C++ redistributable), and
# must not import what changes the whole host process when the module loads
# (a vectored exception handler, which the posix thread model's runtime
# installs). Prints both tables; every violation is named.
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DDLL=<file.dll>
#         -DEXPORTS=_mod_descrip -P CheckDllTables.cmake

cmake_minimum_required(VERSION 3.21)

# DLLs that every Windows x64 installation has (names compared in lower case).
set(systemDlls kernel32.dll ntdll.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll
               ws2_32.dll msvcrt.dll ucrtbase.dll)
set(systemPattern "^api-ms-win-[a-z0-9-]+\\.dll$")
# Functions whose import is a fault, with what they do.
set(processWide AddVectoredExceptionHandler AddVectoredContinueHandler)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} RESULT_VARIABLE status OUTPUT_VARIABLE dump
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DLL}: objdump failed (${status}): ${err}")
endif()
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

# Exports: the lines `[   n] name` after the name pointer table's heading.
# Imports: one `DLL Name:` line per imported DLL, then a `vma hint name`
# line per function.
set(exports)
set(imports)
set(functions)
set(inExports OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(inExports ON)
  elseif(inExports AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(inExports)
    set(inExports OFF)
  endif()
  if(line MATCHES "^\tDLL Name: (.+)$")
    list(APPEND imports "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([A-Za-z_][A-Za-z0-9_@]*)$")
    list(APPEND functions "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(JOIN exports ", " exportText)
list(JOIN imports ", " importText)
message(STATUS "${DLL}\n  exports: ${exportText}\n  imports: ${importText}")

set(faults)
foreach(name IN LISTS exports)
  if(NOT name IN_LIST EXPORTS)
    list(APPEND faults "exports ${name}, which is not one of: ${EXPORTS}")
  endif()
endforeach()
foreach(name IN LISTS EXPORTS)
  if(NOT name IN_LIST exports)
    list(APPEND faults "does not export ${name}")
  endif()
endforeach()
foreach(name IN LISTS imports)
  string(TOLOWER "${name}" lower)
  if(NOT lower IN_LIST systemDlls AND NOT lower MATCHES "${systemPattern}")
    list(APPEND faults "imports ${name}, which is not a Windows system DLL")
  endif()
endforeach()
foreach(name IN LISTS processWide)
  if(name IN_LIST functions)
    list(APPEND faults "imports ${name}, which installs a handler for the whole host process")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " faultText)
  message(FATAL_ERROR "${DLL}:\n  ${faultText}")
endif()
