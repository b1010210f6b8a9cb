#!/usr/bin/env bash
# The stress tests (millions of polygons, about 3 GB) on the optimised build,
# with a small stack so that any recursion over a part would overflow it.
# Each case prints its activation time and the peak memory.
# AUTOPARTS_CI_BUILD: the folder that holds the build folders (default build).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
dir=${AUTOPARTS_CI_BUILD:-build}/default
build_quietly default "${dir}" autoparts_tests_stress VeskAutoParts
ulimit -s 256
"${dir}/tests/reliability/autoparts_tests_stress" --gtest_brief=1 | grep -v '^Running main'
