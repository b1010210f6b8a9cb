#!/usr/bin/env bash
# Windows x64: the cross-built DLL, tool and unit tests, run under wine with
# one wine server for the whole step; the tool's results must equal the
# Linux build's byte for byte.
set -euo pipefail
trap 'echo "30-windows: failed (status $?) at line ${LINENO}: ${BASH_COMMAND}" >&2' ERR
source "$(dirname "$0")/../lib.sh"

# The Linux results to compare with.
cmake --preset default >/dev/null
cmake --build --preset default --target autoparts VeskAutoParts | quiet_build

cmake --preset windows-x64 >/dev/null
prefix=$PWD/build/windows-x64/wine
export WINEPREFIX="${prefix}"
ns() { date +%s%N; }
# One wine server for the whole step (none left from an earlier run), then
# the prefix, made once.
wineserver -k 2>/dev/null || true
mkdir -p "${prefix}"
wineserver -p
trap 'wineserver -k || true' EXIT
start=$(ns)
# Making a new prefix now and then fails at the first try on a busy machine.
for attempt in 1 2 3; do
  if sh cmake/toolchains/wine-run.sh "${prefix}" cmd /c exit; then break; fi
  [ "${attempt}" -lt 3 ] || { echo "30-windows: wine could not make its prefix" >&2; exit 1; }
  echo "30-windows: wine's prefix failed at try ${attempt}; trying again" >&2
  sleep 2
done
made=$(ns)

cmake --build --preset windows-x64 | quiet_build
# The module as built (with debug information) and as shipped (stripped).
dll=build/windows-x64/module/VeskAutoParts64.dll
shipped=build/windows-x64/packaging/VeskAutoParts64.p
echo "module: $(stat -c %s "${dll}") bytes built, $(stat -c %s "${shipped}") bytes shipped"
# What each test pays for wine: the start of a small console program.
tool=build/windows-x64/tool/autoparts.exe
before=$(ns)
for _ in 1 2 3 4 5; do sh cmake/toolchains/wine-run.sh "${prefix}" "${tool}" --version >/dev/null; done
after=$(ns)
echo "wine: prefix made in $(((made - start) / 1000000)) ms; with the server up," \
  "autoparts.exe --version takes $(((after - before) / 5000000)) ms"
ctest --preset windows-x64 | quiet_tests
