#!/usr/bin/env bash
# The C++ lines a branch adds or changes must already be in the tree's clang-format style
# (.clang-format). Only those lines: the files as they were before the style was enforced are
# left as they are, so no branch has to reformat what it did not touch.
#   scripts/check-format.sh [BASE]   # BASE: $KOBI_FORMAT_BASE, else where HEAD left main (or origin/main)
# Uncommitted changes to tracked files count too; outside a git checkout there is nothing to compare. `git clang-format BASE` puts the reported lines right.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: not a git checkout; nothing to compare" >&2
  exit 0
fi
base=${1:-${KOBI_FORMAT_BASE:-}}
if [ -z "$base" ]; then
  for main in main origin/main; do
    base=$(git merge-base HEAD "$main" 2>/dev/null) && break
  done
  if [ -z "$base" ]; then
    echo "check-format: no main branch here to compare with; name the base: scripts/check-format.sh BASE" >&2
    exit 0
  fi
fi
out=$(git clang-format --diff --extensions c,cc,cpp,h,hpp "$base" --)
case "$out" in
  "" | "no modified files to format" | "clang-format did not modify any files") exit 0 ;;
esac
printf '%s\n' "$out"
echo "check-format: the lines above, changed since $(git rev-parse --short "$base"), are not in the style of .clang-format; 'git clang-format $(git rev-parse --short "$base")' fixes them" >&2
exit 1
