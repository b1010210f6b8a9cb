# The Mac OS X i386 bundle. On a Mac, with an Xcode that still targets i386
# (Xcode 9 and the macOS 10.13 SDK are the last that do), the Mac's own
# compiler and linker build it as an ordinary CMake bundle. Anywhere else,
# the build's own compilers build only the bundle's tool (autoparts-macho),
# and clang with Debian's ld64.lld.darwinold makes the bundle (macos/).
if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Darwin")
  set(CMAKE_OSX_ARCHITECTURES i386 CACHE STRING "")
  set(CMAKE_OSX_DEPLOYMENT_TARGET 10.7 CACHE STRING "")
else()
  set(AUTOPARTS_MAC_BUNDLE ON CACHE BOOL "" FORCE)
  set(AUTOPARTS_MAC_BUNDLE_ONLY ON)
endif()
