#!/usr/bin/env bash
# 32-bit x86 Linux: the whole suite with 4-byte pointers (benchmarks off).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"

cmake --preset linux-x86 >/dev/null
cmake --build --preset linux-x86 | quiet_build
ctest --preset linux-x86 | quiet_tests
