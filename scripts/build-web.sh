#!/usr/bin/env bash
# Sets up the browser toolchain and builds the web version of the game into build-web/.
# Emscripten and the stb headers come from Debian (scripts/packages-web.txt); jansson is built
# for the web from Debian's source package, fetched through a private apt sources list (the
# system's own lists are left alone) and kept in build-web/jansson.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${KOBI_WEB_BUILD:-$root/build-web}
jobs=${KOBI_JOBS:-6}
./scripts/setup.sh scripts/packages.txt scripts/packages-web.txt
# Emscripten's JavaScript optimizer finds its modules (acorn, terser) here on Debian.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$out"

jansson=$out/jansson
if [ ! -f "$jansson/lib/libjansson.a" ]; then
  apt_dir=$out/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/src" "$apt_dir/parts"
  # The system's own mirrors and suites, as source entries only, in a private copy.
  rm -f "$apt_dir/parts"/*.sources
  : > "$apt_dir/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/parts/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$apt_dir/sources.list"
  fi
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  # As root apt would hand the download to its own user, who may not write into this folder.
  [ "$(id -u)" -ne 0 ] || apt_opts+=(-o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" -qq update
  (cd "$apt_dir/src" && apt-get "${apt_opts[@]}" -qq source --download-only jansson)
  orig=$(ls "$apt_dir/src"/jansson_*.orig.tar.* | head -n 1)
  rm -rf "$apt_dir/jansson-src" && mkdir -p "$apt_dir/jansson-src"
  tar -xf "$orig" -C "$apt_dir/jansson-src" --strip-components=1
  emcmake cmake -S "$apt_dir/jansson-src" -B "$apt_dir/jansson-build" -DCMAKE_BUILD_TYPE=Release \
    -DJANSSON_BUILD_DOCS=OFF -DJANSSON_WITHOUT_TESTS=ON -DJANSSON_EXAMPLES=OFF \
    -DCMAKE_INSTALL_PREFIX="$jansson" > "$apt_dir/jansson-configure.log"
  cmake --build "$apt_dir/jansson-build" -j "$jobs" > "$apt_dir/jansson-build.log"
  cmake --install "$apt_dir/jansson-build" > /dev/null
fi

emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DKOBI_TESTS=OFF -DKOBI_BENCH=OFF \
  -DKOBI_WEB_JANSSON_DIR="$jansson" -DKOBI_WEB_SITE_DIR="$out" > "$out/configure.log"
cmake --build "$out/cmake" -j "$jobs"
echo "web build: $out/index.html"
