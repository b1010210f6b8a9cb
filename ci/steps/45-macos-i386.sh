#!/usr/bin/env bash
# Mac OS X i386: the bundle as the macos-i386 preset builds it here (clang,
# ld64.lld.darwinold, autoparts-macho), read with the llvm tools, and its
# release archive. The 32-bit step runs the module's tests on the bundle.
set -euo pipefail
trap 'echo "45-macos-i386: failed (status $?) at line ${LINENO}: ${BASH_COMMAND}" >&2' ERR
source "$(dirname "$0")/../lib.sh"

cmake --preset macos-i386 >/dev/null
cmake --build --preset macos-i386 | quiet_build
bundle=build/macos-i386/module/VeskAutoPartsMac.bundle/Contents/MacOS/VeskAutoPartsMac
echo "bundle: $(stat -c %s "${bundle}") bytes"
cmake -DOBJDUMP=llvm-objdump -DNM=llvm-nm "-DBUNDLE=${bundle}" "-DSOURCE_DIR=${PWD}" \
  "-DBINARY_DIR=${PWD}/build/macos-i386" -P tests/platform/CheckMacBundle.cmake
cmake --build --preset macos-i386 --target package | quiet_build
cmake "-DARCHIVE=$(ls "${PWD}"/build/macos-i386/VeskAutoParts-*-macos-i386.zip)" "-DBUNDLE=${bundle}" \
  "-DWORK=${PWD}/build/macos-i386/package-check" -P tests/platform/CheckMacPackage.cmake
cmake -DOBJDUMP=llvm-objdump -DNM=llvm-nm "-DBUNDLE=${PWD}/build/macos-i386/package-check/VeskAutoPartsMac.p" \
  "-DSOURCE_DIR=${PWD}" "-DBINARY_DIR=${PWD}/build/macos-i386" -P tests/platform/CheckMacBundle.cmake
