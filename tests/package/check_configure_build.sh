#!/usr/bin/env bash
# The play scripts' build folder: a new one gets the scripts' choices, and a developer's folder
# that is already configured keeps its own (its build type, its tests) when play.sh or
# serve-scores.sh configures it again. Also that those two configure only through
# configure-build.sh.
# usage: check_configure_build.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1
work=$2
fail() { echo "check_configure_build: $*" >&2; exit 1; }
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
rm -rf "$work"
mkdir -p "$work"
cd "$src"
play_choices=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBI_TESTS=OFF -DKOBI_BENCH=OFF)

./scripts/configure-build.sh "$work/fresh" "${play_choices[@]}" > "$work/fresh.log" 2>&1 ||
  { cat "$work/fresh.log"; fail "configuring a new folder failed"; }
[ "$(cached "$work/fresh" CMAKE_BUILD_TYPE),$(cached "$work/fresh" KOBI_TESTS)" = "RelWithDebInfo,OFF" ] ||
  fail "a new folder got $(cached "$work/fresh" CMAKE_BUILD_TYPE), tests $(cached "$work/fresh" KOBI_TESTS)"

cmake -S . -B "$work/dev" -DCMAKE_BUILD_TYPE=Debug -DKOBI_TESTS=ON -DKOBI_BENCH=OFF > "$work/dev.log" 2>&1 ||
  { cat "$work/dev.log"; fail "configuring the developer's folder failed"; }
./scripts/configure-build.sh "$work/dev" "${play_choices[@]}" > "$work/again.log" 2>&1 ||
  { cat "$work/again.log"; fail "configuring the developer's folder again failed"; }
[ "$(cached "$work/dev" CMAKE_BUILD_TYPE),$(cached "$work/dev" KOBI_TESTS)" = "Debug,ON" ] ||
  fail "the developer's folder became $(cached "$work/dev" CMAKE_BUILD_TYPE), tests $(cached "$work/dev" KOBI_TESTS)"

for script in scripts/play.sh scripts/serve-scores.sh; do
  if grep -Eq '^[^#]*cmake +-S' "$script"; then fail "$script configures a build folder by itself"; fi
  grep -q '^\./scripts/configure-build\.sh build ' "$script" || fail "$script does not configure build/ through configure-build.sh"
done
rm -rf "$work"
echo "configure-build: new folders get the play choices, configured ones keep theirs"
