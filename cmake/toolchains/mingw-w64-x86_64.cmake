# Cross-build for Windows x64 with Debian's mingw-w64 g++ (posix thread
# model, for the tools' threads). Every binary links the compiler's runtime
# statically, so the module and the tools need nothing beyond Windows' own
# DLLs. The module, which starts no thread, is linked by the win32
# thread-model driver instead (see module/CMakeLists.txt). Programs the
# build runs (test discovery, tests) run under wine through wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(AUTOPARTS_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${AUTOPARTS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${AUTOPARTS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${AUTOPARTS_MINGW_TRIPLE}-windres)
# The driver whose libstdc++ and libgcc need no thread library (Debian's
# g++-mingw-w64-x86-64-win32).
find_program(AUTOPARTS_MINGW_MODULE_LINKER ${AUTOPARTS_MINGW_TRIPLE}-g++-win32)
if(NOT AUTOPARTS_MINGW_MODULE_LINKER)
  message(FATAL_ERROR "${AUTOPARTS_MINGW_TRIPLE}-g++-win32 not found: the module is linked with "
                      "it (install g++-mingw-w64-x86-64-win32, or run scripts/install-deps.sh)")
endif()

# Libraries and headers from the target's root only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${AUTOPARTS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static libgcc, libstdc++ and winpthread: with the posix thread model the
# winpthread DLL is pulled in unless the whole link is static.
set(AUTOPARTS_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${AUTOPARTS_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${AUTOPARTS_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${AUTOPARTS_STATIC_RUNTIME}")

# Windows programs run under wine, headless, in a prefix inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
                                  ${CMAKE_BINARY_DIR}/wine)
