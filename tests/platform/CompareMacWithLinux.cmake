# The tool with the Mac OS X i386 bundle as its module against the tool
# with the Linux module, both run by the 32-bit Linux build on copies of
# the same input with the same arguments: the exit status, the standard
# output, the messages (each run's folder written as DIR) and every byte
# written must be the same.
#
#   cmake -DTOOL=<autoparts> -DBUNDLE=<VeskAutoPartsMac> -DLINUX_MODULE=<VeskAutoParts.so>
#         -DINPUT=<mesh> -DWORK=<folder> "-DARGS=-o|out.obj|--parts" -P CompareMacWithLinux.cmake

cmake_minimum_required(VERSION 3.21)
string(REPLACE "|" ";" arguments "${ARGS}")
get_filename_component(name ${INPUT} NAME)

foreach(side IN ITEMS mac linux)
  set(module ${BUNDLE})
  if(side STREQUAL "linux")
    set(module ${LINUX_MODULE})
  endif()
  set(dir ${WORK}/${side})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${INPUT} DESTINATION ${dir})
  execute_process(COMMAND ${TOOL} --module ${module} ${name} ${arguments}
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE status_${side}
                  OUTPUT_VARIABLE out_${side} ERROR_VARIABLE err_${side})
  string(REPLACE "${dir}" "DIR" err_${side} "${err_${side}}")
  file(GLOB_RECURSE files_${side} RELATIVE ${dir} ${dir}/*)
endforeach()

if(NOT status_mac STREQUAL status_linux)
  message(FATAL_ERROR "exit status ${status_mac} with the bundle, ${status_linux} with the Linux module:\n${err_mac}")
endif()
if(NOT out_mac STREQUAL out_linux)
  message(FATAL_ERROR "standard output differs:\n--- bundle\n${out_mac}\n--- Linux module\n${out_linux}")
endif()
if(NOT err_mac STREQUAL err_linux)
  message(FATAL_ERROR "messages differ:\n--- bundle\n${err_mac}\n--- Linux module\n${err_linux}")
endif()
if(NOT files_mac STREQUAL files_linux)
  message(FATAL_ERROR "files written differ: ${files_mac} against ${files_linux}")
endif()
foreach(file IN LISTS files_mac)
  file(SHA256 ${WORK}/mac/${file} mac)
  file(SHA256 ${WORK}/linux/${file} linux)
  if(NOT mac STREQUAL linux)
    message(FATAL_ERROR "${file} differs between the bundle's run and the Linux module's")
  endif()
endforeach()
message(STATUS "the same status ${status_mac}, output, messages and ${files_mac}")
