#!/usr/bin/env bash
# The test command: installs what the tests need (Debian packages, as root),
# then configures, builds and runs every test suite, one step per file of
# ci/steps/ in name order. Any failing step fails the whole run; the last
# line counts the steps that passed and failed. AUTOPARTS_DEPS_INSTALLED=1
# skips the installation (.ci/run has done it).
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${AUTOPARTS_DEPS_INSTALLED:-}" = 1 ] || bash scripts/install-deps.sh

passed=0
failed=0
for step in ci/steps/*.sh; do
  echo "==> ${step}"
  start=$(date +%s)
  if bash "${step}"; then
    passed=$((passed + 1))
    echo "<== ${step}: passed in $(($(date +%s) - start)) s"
  else
    failed=$((failed + 1))
    echo "<== ${step}: FAILED after $(($(date +%s) - start)) s" >&2
  fi
done
echo "steps: ${passed} passed, ${failed} failed"
[ "${failed}" -eq 0 ]
