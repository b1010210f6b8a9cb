# Helpers shared by the steps of ci/steps/; source it from a step.

# Filters: a build's progress lines, and the lines of tests that passed.
quiet_build() { grep -Ev '^\[[0-9]+/[0-9]+\] ' || true; }
quiet_tests() { grep -Ev '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' || true; }

# build_quietly PRESET DIR [TARGET...]: configures PRESET into DIR and builds
# the targets (all when none are named); the log shows only on failure.
build_quietly() {
  local preset=$1 dir=$2 log
  shift 2
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  log=$(mktemp)
  if ! { cmake --preset "${preset}" -B "${dir}" && cmake --build "${dir}" "${targets[@]}"; } \
    >"${log}" 2>&1; then
    tail -n 40 "${log}"
    rm -f "${log}"
    return 1
  fi
  rm -f "${log}"
}
