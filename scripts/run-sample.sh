#!/usr/bin/env bash
# The main job: runs the plug-in on the bundled sample mesh through the
# autoparts tool, writes the result under build/, and shows the summary.
# Installs the Debian packages the default preset's build needs when they
# are missing (as root or with sudo), then configures and builds the tool
# when it is missing or out of date (quietly; only failures are shown).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh base preview tool formats
log=$(mktemp)
trap 'rm -f "${log}"' EXIT
if ! { cmake --preset default && cmake --build --preset default --target autoparts; } >"${log}" 2>&1; then
  cat "${log}" >&2
  echo "run-sample: the build failed" >&2
  exit 1
fi

mkdir -p build/sample
output=build/sample/workshop-parts.obj
echo "\$ build/default/tool/autoparts samples/workshop.obj -o ${output} --parts"
build/default/tool/autoparts samples/workshop.obj -o "${output}" --parts 2>&1
echo "The groups of ${output} now name the parts; compare: diff samples/workshop.obj ${output}"
