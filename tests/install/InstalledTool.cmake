# Installs the build BUILD under STAGE (as DESTDIR) with the prefix PREFIX,
# then runs the installed tool, without --module, on SAMPLE.
#
#   [-DTOOL=<the tool's file in the prefix>] [-DMODULE=<the module's>]
#   [-DLAUNCHER=<what runs the tool, |-separated>] [-DDEEP=ON]
#
# TOOL and MODULE default to the Linux layout; LAUNCHER runs a tool built for
# another system (wine-run.sh and its prefix); DEEP=ON installs under a
# folder whose path is 306 characters long, past Windows' 260 of MAX_PATH.
if(DEEP)
  string(REPEAT d 50 component)
  string(REPEAT "/${component}" 6 deep)
  string(APPEND STAGE ${deep})
endif()
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${said}")
endif()
set(root ${STAGE}${PREFIX})

# The usual GNU folders: the tool, the module beside it in lib/, the manuals.
include(GNUInstallDirs)
if(NOT TOOL)
  set(TOOL ${CMAKE_INSTALL_BINDIR}/autoparts)
endif()
if(NOT MODULE)
  set(MODULE ${CMAKE_INSTALL_LIBDIR}/autoparts/VeskAutoParts.so)
endif()
string(REPLACE "|" ";" launcher "${LAUNCHER}")
foreach(file ${TOOL} ${MODULE} share/doc/AutoParts/README.md share/doc/AutoParts/docs/tool.md)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "not installed: ${file}; installed were:\n${said}")
  endif()
endforeach()

# The installed tool on the sample, moved away from the build so that only
# the installed module can be found.
execute_process(COMMAND ${launcher} ${root}/${TOOL} ${SAMPLE}
                        -o ${STAGE}/workshop-parts.obj --parts
                RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE summary)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed tool failed (${status}):\n${summary}")
endif()
if(NOT summary MATCHES "parts found      27" OR NOT listed MATCHES "AutoPart00027")
  message(FATAL_ERROR "the installed tool said:\n${summary}\n${listed}")
endif()
file(REMOVE_RECURSE ${STAGE})
