#!/usr/bin/env bash
# Installs the Debian packages listed in ci/deps/*.txt that are missing.
# With arguments, only the lists named (`install-deps.sh base preview` reads
# ci/deps/base.txt and ci/deps/preview.txt). Needs root (or sudo) only when
# something is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

lists=(ci/deps/*.txt)
if [ $# -gt 0 ]; then
  lists=()
  for name in "$@"; do
    [ -f "ci/deps/${name}.txt" ] || { echo "error: no package list ci/deps/${name}.txt" >&2; exit 2; }
    lists+=("ci/deps/${name}.txt")
  done
fi
mapfile -t wanted < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "${package}" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("${package}")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "error: need root to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# i386 packages need the architecture enabled first.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
