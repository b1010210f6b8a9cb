#!/usr/bin/env bash
# Fails on code that clang-format would change, on findings of the
# clang-tidy checks listed in .clang-tidy, in the project's own sources, or
# on a break of the project's rules that scripts/rules.sh checks (function
# length, macro names).
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.h' '*.cpp' | grep -v '^tests/.*/corpus/')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}"

cmake --preset default >/dev/null
mapfile -t units < <(git ls-files '*.cpp' | grep -Ev '^(tests/.*/fakes/|fuzz/)')
echo "clang-tidy: ${#units[@]} files"
log=$(mktemp)
status=0
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet \
  --warnings-as-errors='*' >"${log}" 2>&1 || status=1
grep -v -E '^[0-9]+ warnings? generated|^Suppressed|^Use -header-filter' "${log}" || true
rm -f "${log}"
bash scripts/rules.sh || status=1
[ ${status} -eq 0 ] && echo "lint: clean"
exit ${status}
