#!/usr/bin/env bash
# One run of the command-line tool on the largest bundled sample mesh
# (samples/) under valgrind's memcheck: any memory error or leak fails the
# step. ci/valgrind.supp lets pass only the memory that linked libraries
# keep for the whole process.
# AUTOPARTS_CI_BUILD: the folder that holds the build folders (default build).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
dir=${AUTOPARTS_CI_BUILD:-build}/default
build_quietly default "${dir}" autoparts VeskAutoParts

sample=$(git ls-files -z 'samples/*.obj' 'samples/*.lwo' | xargs -0 -r ls -S | head -n 1)
if [ -z "${sample}" ]; then
  echo "valgrind: no sample mesh in samples/"
  exit 1
fi
out=$(mktemp -d)
echo "valgrind: autoparts on ${sample} ($(stat -c %s "${sample}") bytes)"
status=0
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
  --errors-for-leak-kinds=all --track-origins=yes --quiet --suppressions="$(dirname "$0")/../valgrind.supp" \
  "${dir}/tool/autoparts" "${sample}" -o "${out}/$(basename "${sample}")" >"${out}/log" 2>&1 ||
  status=$?
if [ "${status}" -eq 0 ]; then
  echo "valgrind: no errors, no leaks"
else
  tail -n 60 "${out}/log"
fi
rm -rf "${out}"
exit "${status}"
