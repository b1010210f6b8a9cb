#!/usr/bin/env bash
# The main suite: Linux build, every unit and end-to-end test.
set -euo pipefail
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
