#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows console program under
# wine, headless and quiet, in the wine prefix PREFIX (made on first use),
# and exits with the program's status.
#
# Wine starts its server on the first call and stops it a few seconds after
# the last; a test run keeps one server alive throughout with
# `WINEPREFIX=PREFIX wineserver -p` and stops it with `wineserver -k`.
set -eu
# Wine wants the prefix as an absolute path.
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
shift
export WINEPREFIX="${prefix}"
export WINEDEBUG=-all
# No Mono or Gecko installers, no window of any kind.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Make the prefix once; parallel callers wait for the first. Wine's
# services must not inherit the lock, or they would hold it for ever.
(
  flock 9
  [ -f "${prefix}/system.reg" ] && exit 0
  wineboot -i >"${prefix}.boot.log" 2>&1 9>&- && exit 0
  echo "wine-run: wineboot -i failed in ${prefix}:" >&2
  tail -n 20 "${prefix}.boot.log" >&2
  exit 1
) 9>"${prefix}.lock"
# The first program of a wine session starts wine's own services, which
# inherit its output and keep it open for the server's lifetime: a caller
# reading a pipe would wait for ever. The program writes to files instead.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "${out}" "${err}"' EXIT
status=0
wine "$@" >"${out}" 2>"${err}" || status=$?
cat "${out}"
cat "${err}" >&2
exit "${status}"
