# One run of the Windows tool under wine against the same run of the Linux
# tool: both get a copy of INPUT (named input.<ext>) in a folder of their
# own and the same arguments, and must give the same exit status, the same
# text on standard output and error (lines ended by LF or CR LF), and the
# same bytes in every file they leave behind.
#
#   cmake -DLINUX_BUILD=<Linux build folder> -DWINDOWS_TOOL=<autoparts.exe>
#         -DWINDOWS_MODULE=<VeskAutoParts64.dll> -DWINE_RUN=<wine-run.sh>
#         -DWINE_PREFIX=<prefix> -DWORK=<folder> -DINPUT=<mesh file>
#         [-DCRLF=ON] [-DDEFAULT_MODULE=ON] [-DDEEP=ON] [-DDEEP_TOOL=ON] [-DUNICODE=ON]
#         [-DBYTES=ON]
#         -DARGS=<arguments, separated by |> -P CompareWithLinux.cmake
#
# CRLF=ON gives both tools the input with CR LF line ends; DEFAULT_MODULE=ON
# leaves out --module, so that each tool finds the module built beside it;
# DEEP=ON puts the input in a folder whose relative path is 306 characters
# long (past Windows' 260 of MAX_PATH), written @DEEP@ in the arguments;
# DEEP_TOOL=ON also copies each tool and its module into such a folder
# (WORK/<side>-installed/@DEEP@, outside the compared files) and runs it from
# there without --module, so that it finds its own path and the module
# beside it past MAX_PATH; UNICODE=ON names the input "ünï-日本-Ω.<ext>",
# characters that no ANSI code page holds all of, which a narrow command
# line would turn into '?'; BYTES=ON compares standard output byte for byte
# (no CR LF taken for LF), as a report or a mesh written there must be.

cmake_minimum_required(VERSION 3.21)

set(linuxTool ${LINUX_BUILD}/tool/autoparts)
set(linuxModule ${LINUX_BUILD}/module/VeskAutoParts.so)
foreach(file ${linuxTool} ${linuxModule})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: build the Linux tool first "
                        "(cmake --preset default && cmake --build --preset default)")
  endif()
endforeach()

if(DEEP_TOOL)
  set(DEEP ON)
  set(DEFAULT_MODULE ON)
endif()
set(deep .)
if(DEEP)
  string(REPEAT d 50 component)
  string(REPEAT "${component}/" 5 deep)
  string(APPEND deep ${component})
endif()
string(REPLACE "@DEEP@" "${deep}" arguments "${ARGS}")
string(REPLACE "|" ";" arguments "${arguments}")
get_filename_component(extension ${INPUT} LAST_EXT)
set(inputName input)
if(UNICODE)
  set(inputName "ünï-日本-Ω")
endif()

# One run in WORK/<side>: the copied input, then the tool.
function(run side)
  set(folder ${WORK}/${side})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder}/${deep})
  set(input ${deep}/${inputName}${extension})
  if(CRLF)
    file(READ ${INPUT} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${folder}/${input} "${text}")
  else()
    file(COPY_FILE ${INPUT} ${folder}/${input})
  endif()
  execute_process(COMMAND ${ARGN} ${input} ${arguments}
                  WORKING_DIRECTORY ${folder} RESULT_VARIABLE status
                  OUTPUT_FILE ${WORK}/${side}.stdout ERROR_FILE ${WORK}/${side}.stderr)
  set(${side}_status "${status}" PARENT_SCOPE)
  # The console streams are text: Windows ends their lines with CR LF.
  foreach(stream out err)
    file(READ ${WORK}/${side}.std${stream} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    set(${side}_${stream} "${text}" PARENT_SCOPE)
  endforeach()
  # With BYTES standard output carries data (a report, a mesh), byte for byte.
  file(SHA256 ${WORK}/${side}.stdout hash)
  file(SIZE ${WORK}/${side}.stdout size)
  set(${side}_outBytes "${size} bytes, SHA-256 ${hash}" PARENT_SCOPE)
endfunction()

# The tool and the module side by side in a folder of `side` under the deep
# path; `variable` gets the copied tool.
function(install_deep side variable tool module)
  set(folder ${WORK}/${side}-installed/${deep})
  file(REMOVE_RECURSE ${WORK}/${side}-installed)
  file(MAKE_DIRECTORY ${folder})
  get_filename_component(name ${tool} NAME)
  file(COPY_FILE ${tool} ${folder}/${name})
  get_filename_component(moduleName ${module} NAME)
  file(COPY_FILE ${module} ${folder}/${moduleName})
  set(${variable} ${folder}/${name} PARENT_SCOPE)
endfunction()

if(DEEP_TOOL)
  install_deep(linux linuxTool ${linuxTool} ${linuxModule})
  install_deep(windows WINDOWS_TOOL ${WINDOWS_TOOL} ${WINDOWS_MODULE})
endif()

if(DEFAULT_MODULE)
  run(linux ${linuxTool})
  run(windows /bin/sh ${WINE_RUN} ${WINE_PREFIX} ${WINDOWS_TOOL})
else()
  run(linux ${linuxTool} --module ${linuxModule})
  run(windows /bin/sh ${WINE_RUN} ${WINE_PREFIX} ${WINDOWS_TOOL} --module ${WINDOWS_MODULE})
endif()

set(faults)
if(NOT linux_status STREQUAL windows_status)
  list(APPEND faults "exit status: Linux ${linux_status}, Windows ${windows_status}")
endif()
if(BYTES AND NOT linux_outBytes STREQUAL windows_outBytes)
  list(APPEND faults "standard output's bytes differ: Linux ${linux_outBytes}, Windows ${windows_outBytes}")
endif()
foreach(stream out err)
  if(NOT linux_${stream} STREQUAL windows_${stream})
    list(APPEND faults "standard ${stream} differs:\n--- Linux\n${linux_${stream}}\n--- Windows\n${windows_${stream}}")
  endif()
endforeach()

# Every file either side left, in any folder, byte for byte.
file(GLOB_RECURSE linuxFiles RELATIVE ${WORK}/linux ${WORK}/linux/*)
file(GLOB_RECURSE windowsFiles RELATIVE ${WORK}/windows ${WORK}/windows/*)
if(NOT linuxFiles STREQUAL windowsFiles)
  list(APPEND faults "files left: Linux {${linuxFiles}}, Windows {${windowsFiles}}")
endif()
foreach(name IN LISTS linuxFiles)
  if(EXISTS ${WORK}/windows/${name})
    file(SHA256 ${WORK}/linux/${name} linuxHash)
    file(SHA256 ${WORK}/windows/${name} windowsHash)
    if(NOT linuxHash STREQUAL windowsHash)
      file(SIZE ${WORK}/linux/${name} linuxSize)
      file(SIZE ${WORK}/windows/${name} windowsSize)
      list(APPEND faults "${name} differs (Linux ${linuxSize} bytes, Windows ${windowsSize} bytes)")
    endif()
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${INPUT} ${ARGS}:\n${text}")
endif()
list(JOIN linuxFiles ", " names)
message(STATUS "exit ${linux_status}; identical: standard output and error, ${names}")
