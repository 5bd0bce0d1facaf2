#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs the bridge reply fuzzer, the
# recorded run's parser and the scores server's submission parser, SECONDS each (default 30), on
# copies of their seed corpora.
set -euo pipefail
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

cmake -S "$root/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBI_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_bridge_reply fuzz_recording fuzz_submission -j"${KOBI_JOBS:-4}"

# The seeds stay as committed; what each fuzzer finds goes to a working corpus of its own.
mkdir -p "$build/artifacts"
fuzz() {  # NAME SEED_FOLDER [libFuzzer options...]
  local name=$1 seeds=$2 work="$build/$2"
  shift 2
  mkdir -p "$work"
  cp -n "$root/fuzz/$seeds"/* "$work"/ 2>/dev/null || true
  "$build/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/" "$@" "$work"
  echo "$name: ran ${seconds}s without a crash"
}

# -close_fd_mask=2 silences the bridge's one-line drop reports (one per malformed input);
# libFuzzer and the sanitizers still report crashes.
fuzz fuzz_bridge_reply corpus -close_fd_mask=2
fuzz fuzz_recording corpus_recording -max_len=65536
fuzz fuzz_submission corpus_submission -max_len=65536
