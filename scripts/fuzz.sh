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

# The seeds stay as committed; what the fuzzer finds goes to a working corpus.
work="$build/corpus"
mkdir -p "$work" "$build/artifacts"
cp -n "$root"/fuzz/corpus/* "$work"/ 2>/dev/null || true

# -close_fd_mask=2 silences the bridge's one-line drop reports (one per malformed input);
# libFuzzer and the sanitizers still report crashes.
"$build/fuzz_bridge_reply" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 \
  -artifact_prefix="$build/artifacts/" "$work"
echo "fuzz_bridge_reply: ran ${seconds}s without a crash"

work="$build/corpus_recording"
mkdir -p "$work"
cp -n "$root"/fuzz/corpus_recording/* "$work"/ 2>/dev/null || true
"$build/fuzz_recording" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$build/artifacts/" "$work"
echo "fuzz_recording: ran ${seconds}s without a crash"

work="$build/corpus_submission"
mkdir -p "$work"
cp -n "$root"/fuzz/corpus_submission/* "$work"/ 2>/dev/null || true
"$build/fuzz_submission" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix="$build/artifacts/" "$work"
echo "fuzz_submission: ran ${seconds}s without a crash"
