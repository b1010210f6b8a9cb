#!/usr/bin/env bash
# 32-bit x86 Linux: the whole suite with 4-byte pointers (benchmarks off).
set -euo pipefail
quiet_build() { grep -Ev '^\[[0-9]+/[0-9]+\] ' || true; }
quiet_tests() { grep -Ev '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' || true; }

cmake --preset linux-x86 >/dev/null
cmake --build --preset linux-x86 | quiet_build
ctest --preset linux-x86 | quiet_tests
