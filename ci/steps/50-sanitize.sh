#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, the `sanitize` preset), then each libFuzzer target of the `fuzz`
# preset for a bounded time, starting from its seed corpus in fuzz/corpus/.
# AUTOPARTS_FUZZ_SECONDS sets the time per target (default 60);
# AUTOPARTS_CI_BUILD the folder that holds the build folders (default build).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
fuzz_seconds=${AUTOPARTS_FUZZ_SECONDS:-60}
root=${AUTOPARTS_CI_BUILD:-build}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "-- test suite under address,undefined"
build_quietly sanitize "${root}/sanitize"
log=$(mktemp)
if ! ctest --test-dir "${root}/sanitize" -j "$(nproc)" --output-on-failure >"${log}" 2>&1; then
  grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "${log}" | tail -n 80
  rm -f "${log}"
  exit 1
fi
tail -n 3 "${log}" | head -n 1
rm -f "${log}"

echo "-- fuzzers, ${fuzz_seconds} s each"
build_quietly fuzz "${root}/fuzz"
status=0
for corpus in fuzz/corpus/*/; do
  target=$(basename "${corpus}")
  fuzzer=${root}/fuzz/fuzz/${target}_fuzzer
  [ -x "${fuzzer}" ] || { echo "${target}: no fuzzer built"; status=1; continue; }
  # New inputs go to a scratch folder; the committed corpus is only read.
  work=$(mktemp -d)
  log=${work}/log
  if "${fuzzer}" -max_total_time="${fuzz_seconds}" -timeout=25 -artifact_prefix="${work}/" \
    "${work}" "${corpus}" >"${log}" 2>&1; then
    echo "${target}: $(grep -E '^Done [0-9]+ runs' "${log}" | tail -n 1)"
    rm -rf "${work}"
  else
    echo "${target}: FAILED; the failing input is kept in ${work}"
    grep -v -E '^#[0-9]+' "${log}" | tail -n 60
    status=1
  fi
done
exit ${status}
