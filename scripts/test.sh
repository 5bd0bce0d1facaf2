#!/usr/bin/env bash
# Sets everything up and runs every test: engine, game, host, assets and end-to-end tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (the scores server's on SQLite and PostgreSQL),
# the tests with threads under ThreadSanitizer, recorded runs replayed by g++ -O2 and clang -O2
# builds of the replay tool, the end-to-end tests again against the web
# build in headless chromium, the browser tests, then short runs of the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# New and changed C++ lines in the clang-format style, before anything is built.
./scripts/check-format.sh
jobs=$(nproc)
web_dir=""
if [ -x scripts/build-web.sh ]; then
  ./scripts/build-web.sh
  web_dir=$PWD/build-web
fi
./scripts/setup-browser.sh
# The benchmarks are built here too (never run), so that a change of the game that breaks one
# is seen at once rather than the next time someone measures.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKOBI_SANITIZE=ON -DKOBI_BENCH=ON -DKOBI_WEB_DIR="$web_dir"
cmake --build build-test -j "$jobs"
# Recorded runs must replay the same on other compilers and optimisation levels too (the build
# above is g++ at -O0): the recorded runs' test also replays each run with the small replay tool
# built by g++ -O2 and by clang -O2, on the pictures generated above.
replay_tools=()
for cc in gcc clang; do
  cxx=g++
  [ "$cc" = clang ] && cxx=clang++
  cmake -S . -B "build-replay-$cc" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DKOBI_TESTS=OFF -DKOBI_BENCH=OFF -DKOBI_SERVER=OFF >/dev/null
  cmake --build "build-replay-$cc" -j "$jobs" --target kobi-replay >/dev/null
  ln -sfn "$PWD/build-test/Resources" "build-replay-$cc/Resources"
  replay_tools+=("$PWD/build-replay-$cc/kobi-replay")
done
export KOBI_REPLAY_BINARIES="${replay_tools[0]}:${replay_tools[1]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The scores server's tests run on SQLite and on a throwaway PostgreSQL started for them. A test
# that hangs fails after its bound (15 minutes unless it sets its own) instead of holding the run.
./scripts/with-postgres.sh ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 900
# The tests with threads once more under ThreadSanitizer, which sees a missing lock whether or not
# the threads happen to collide: the bridge's replies posted from other threads, files synced on
# the background thread while others are replaced, and the scores server's workers and API. A
# small build of only those test programs.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBI_TSAN=ON -DKOBI_BENCH=OFF >/dev/null
tsan_targets=(engine_tests)
targets=$(cmake --build build-tsan --target help)
if [[ $targets == *" server_tests"* ]]; then tsan_targets+=(server_tests); fi
cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}"
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
build-tsan/tests/engine/engine_tests --gtest_filter='Bridge*:Files.SoonSynced*:SettingsPowerCut*'
if [ -x build-tsan/tests/server/server_tests ]; then build-tsan/tests/server/server_tests; fi
# Browser tests: the driver on its own against a stand-in page, then the web build itself.
browser_tests=(tests/web/driver.test.js tests/web/density.test.js)
if [ -n "$web_dir" ]; then
  shopt -s nullglob
  browser_tests+=(tests/web/page/*.test.js)
  shopt -u nullglob
fi
KOBI_WEB_DIR=$web_dir KOBI_DESKTOP_BINARY=$PWD/build-test/kobi KOBI_PIXELS_DIR=$PWD/build-test/web-pixels \
  node --test --test-timeout=600000 "${browser_tests[@]}"
if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh "${KOBI_FUZZ_SECONDS:-30}"
fi
