#!/usr/bin/env bash
# Fails on the project's own rules that a tool can check, in the sources of
# the plug-in, the stand-in host, the threads, the Mac build and the tool
# (tests, benchmarks and fuzzers aside):
#   - a function fits in one screen: clang-tidy's readability-function-size
#     finds every function body over 60 lines, comments and blank lines
#     included, in the sources and the headers they include; the functions
#     of `long_functions` below are let through until they are split;
#   - threads are started by threads/ alone: std::thread, std::jthread,
#     std::async or a system's thread call elsewhere in the product fails;
#   - every macro the project defines begins with AUTOPARTS_, in any source
#     (#define) or build file (a compile definition); the host's published
#     names (host/) and the C library's (macos/include/) are theirs, and
#     `published` lists the names other libraries ask their users to define.
# Run by scripts/lint.sh; expects build/default configured.
set -euo pipefail
cd "$(dirname "$0")/.."

# FILE:FUNCTION of each function over the length let through; empty when every one fits.
long_functions=()
# Names that a library's own headers read, defined before including them.
published=(WIN32_LEAN_AND_MEAN STB_IMAGE_IMPLEMENTATION STB_IMAGE_WRITE_IMPLEMENTATION)

status=0

# Function length, in the product's sources.
mapfile -t units < <(git ls-files '*.cpp' | grep -Ev '^(tests|bench|fuzz)/')
echo "function length: ${#units[@]} files"
log=$(mktemp)
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/default --quiet \
  --checks='-*,readability-function-size' \
  --header-filter='^(.*/)?(module|detection|containers|standin|threads|macos|tool)/' \
  --config='{CheckOptions: [{key: readability-function-size.LineThreshold, value: 60}]}' \
  >"${log}" 2>/dev/null || true
# Each finding as FILE:FUNCTION LINES, the file relative to the repository.
# (none found is no failure of grep's for the pipeline)
found=$({ grep -E "warning: function '|note: [0-9]+ lines including" "${log}" || true; } |
  sed -E "s#^$(pwd)/##" | paste - - |
  sed -E "s/^([^:]+):[0-9]+:[0-9]+: warning: function '([^']+)'.*note: ([0-9]+) lines.*/\1:\2 \3/" |
  sort -u)
rm -f "${log}"
while read -r where lines; do
  [ -n "${where}" ] || continue
  allowed=0
  for entry in "${long_functions[@]+"${long_functions[@]}"}"; do
    [ "${entry}" = "${where}" ] && allowed=1
  done
  if [ "${allowed}" -eq 0 ]; then
    echo "${where}: ${lines} lines, over 60: split it into named steps"
    status=1
  fi
done <<<"${found}"

# Threads, started in threads/ alone.
mapfile -t product < <(git ls-files '*.h' '*.cpp' '*.c' | grep -Ev '^(tests|bench|fuzz|threads)/')
started=$(grep -HnE 'std::(thread|jthread|async)\b|pthread_create|CreateThread|_beginthread' \
  "${product[@]}" | grep -v 'std::thread::' || true)
while IFS= read -r entry; do
  [ -n "${entry}" ] || continue
  echo "$(cut -d: -f1,2 <<<"${entry}"): a thread started outside threads/: take the call's ThreadPool"
  status=1
done <<<"${started}"

# Macro names, in every source and build file of the project.
mapfile -t sources < <(git ls-files '*.h' '*.hpp' '*.c' '*.cpp' | grep -Ev '^(host|macos/include)/')
defined=$(grep -HnoE '^[[:space:]]*#[[:space:]]*define[[:space:]]+[A-Za-z_][A-Za-z0-9_]*' \
  "${sources[@]}" | sed -E 's/#[[:space:]]*define[[:space:]]+//; s/:[[:space:]]+/:/' || true)
mapfile -t builds < <(git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake')
# A compile definition: each NAME or NAME=value of target_compile_definitions
# or add_compile_definitions, after the scope keyword, quoted values dropped.
definitions=$(awk '
  /(target|add)_compile_definitions\(/ { inside = 1 }
  inside {
    line = $0
    sub(/.*(target|add)_compile_definitions\([^ ]*/, "", line)
    sub(/.*(PRIVATE|PUBLIC|INTERFACE)/, "", line)
    gsub(/"[^"]*"/, "", line)
    gsub(/[()]/, " ", line)
    count = split(line, words, /[[:space:]]+/)
    for (k = 1; k <= count; ++k) {
      name = words[k]
      sub(/=.*/, "", name)
      if (name != "") print FILENAME ":" FNR ":" name
    }
  }
  inside && /\)/ { inside = 0 }
' "${builds[@]}")
while IFS= read -r entry; do
  [ -n "${entry}" ] || continue
  name=${entry##*:}
  case "${name}" in AUTOPARTS_*) continue ;; esac
  for known in "${published[@]}"; do [ "${known}" = "${name}" ] && continue 2; done
  echo "${entry}: a macro of the project's own begins with AUTOPARTS_"
  status=1
done <<<"${defined}"$'\n'"${definitions}"

[ ${status} -eq 0 ] && echo "rules: clean"
exit ${status}
