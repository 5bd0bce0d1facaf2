#!/usr/bin/env bash
# Configures a build folder for the play scripts: a new folder with the choices given, one that is
# already configured (a developer's build/) with the choices it already has, so that playing or
# serving never turns its tests off or changes its build type (a later cpack packages it as it was).
# usage: configure-build.sh DIR [-DOPTION=VALUE...]   (run from the source folder)
set -euo pipefail
dir=$1
shift
if [ -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir"
else
  cmake -S . -B "$dir" "$@"
fi
