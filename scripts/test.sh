#!/usr/bin/env bash
# The test command: installs what the tests need (Debian packages, as root),
# then configures, builds and runs every test suite, one step per file of
# ci/steps/ in name order. Any failing step fails the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

status=0
for step in ci/steps/*.sh; do
  echo "==> ${step}"
  if ! bash "${step}"; then
    echo "FAILED: ${step}" >&2
    status=1
  fi
done
exit ${status}
