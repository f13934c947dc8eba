#!/usr/bin/env bash
# configure-build.sh DIR CMAKE_OPTION... — configures the build tree DIR only when it is new,
# was made by another generator, or was configured with other options. An existing tree needs
# no configure run here: its own build re-runs CMake when a CMake file or a glob changes.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
generator=Ninja
stamp=$dir/.orvane-configured
want="$generator $*"

if [[ -f "$dir/CMakeCache.txt" && -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
  exit 0
fi
# CMake cannot change the generator of a tree in place.
if [[ -f "$dir/CMakeCache.txt" ]] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$dir/CMakeCache.txt"; then
  echo "configure-build: $dir was made by another generator; starting it anew"
  rm -rf "$dir"
fi
rm -f "$stamp"
cmake -S . -B "$dir" -G "$generator" "$@" >/dev/null
echo "$want" > "$stamp"
