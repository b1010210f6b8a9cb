#!/usr/bin/env bash
# The stress tests (millions of polygons, about 3 GB) on the optimised build,
# with a small stack so that any recursion over a part would overflow it.
# Each case prints its activation time and the peak memory.
# AUTOPARTS_CI_BUILD: the folder that holds the build folders (default build).
set -euo pipefail
dir=${AUTOPARTS_CI_BUILD:-build}/default
log=$(mktemp)
if ! { cmake --preset default -B "${dir}" &&
  cmake --build "${dir}" --target autoparts_tests_stress VeskAutoParts; } >"${log}" 2>&1; then
  tail -n 40 "${log}"
  rm -f "${log}"
  exit 1
fi
rm -f "${log}"
ulimit -s 256
"${dir}/tests/reliability/autoparts_tests_stress" --gtest_brief=1 | grep -v '^Running main'
