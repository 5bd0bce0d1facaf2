#!/usr/bin/env bash
# Installs what the browser tools and tests need: Debian's chromium and node (scripts/packages-browser.txt),
# npm when the installed node has none, and the node packages pinned in package-lock.json
# (puppeteer-core, with its browser download skipped: it drives Debian's chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh scripts/packages.txt scripts/packages-browser.txt
if ! command -v npm > /dev/null; then
  ./scripts/setup.sh <(echo npm)
fi
# npm ci only when the lockfile changed since the last install.
if ! cmp -s package-lock.json node_modules/.kobi-installed-lock 2> /dev/null; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.kobi-installed-lock
fi
