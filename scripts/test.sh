#!/usr/bin/env bash
# Sets everything up and runs every test: engine, game, host, assets and end-to-end tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of the bridge reply fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKOBI_SANITIZE=ON -DKOBI_BENCH=OFF
cmake --build build-test -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-test --output-on-failure -j "$jobs"
if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh "${KOBI_FUZZ_SECONDS:-30}"
fi
