#!/usr/bin/env bash
# The container, detection and module tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), in a build folder of their own.
set -euo pipefail
build=build/ci-sanitize-detection
cmake --preset sanitize -B "${build}" >/dev/null
log="${build}/build.log"
if ! cmake --build "${build}" --target autoparts_tests_containers autoparts_tests_detection \
  autoparts_tests_module VeskAutoParts >"${log}" 2>&1; then
  tail -n 40 "${log}"
  exit 1
fi
for suite in containers detection module; do
  "${build}/tests/${suite}/autoparts_tests_${suite}" --gtest_brief=1
done
