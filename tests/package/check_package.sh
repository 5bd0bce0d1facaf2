#!/usr/bin/env bash
# Builds the Debian package the way a release would (an optimised build of its own), then checks
# it: the runtime dependencies, every file the desktop entry and the metainfo name, and that the
# binary taken out of the package runs headless from there to the main page.
# usage: check_package.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1
work=$2
jobs=${KOBI_PACKAGE_JOBS:-6}
fail() { echo "check_package: $*" >&2; exit 1; }

mkdir -p "$work"
rm -rf "$work/root" "$work"/kobi_*.deb
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DKOBI_TESTS=OFF -DKOBI_BENCH=OFF -DKOBI_SANITIZE=OFF \
  > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure failed"; }
cmake --build "$work/build" -j "$jobs" > "$work/build.log" 2>&1 || { tail -50 "$work/build.log"; fail "build failed"; }
(cd "$work/build" && cpack -G DEB -B "$work" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/kobi_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no kobi_*.deb made"
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libjansson4; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"

# apt can resolve it (a simulation: nothing is installed).
if command -v apt-get > /dev/null; then
  (cd "$work" && apt-get -s -o Debug::NoLocking=1 install "./$(basename "$deb")" > "$work/apt.log" 2>&1) ||
    { cat "$work/apt.log"; fail "apt cannot install the package"; }
fi

dpkg-deb -x "$deb" "$work/root"
root=$work/root
entry=$root/usr/share/applications/kobi.desktop
[ -f "$entry" ] || fail "no usr/share/applications/kobi.desktop"
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$entry" || fail "desktop entry does not validate"; fi
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
# The menu runs Exec from PATH: it must be in usr/bin (or usr/games) of the package.
bin=""
for dir in usr/bin usr/games; do [ -x "$root/$dir/$exec_name" ] && bin=$root/$dir/$exec_name; done
[ -n "$bin" ] || fail "Exec=$exec_name is not an executable in usr/bin or usr/games"
for size in 16 24 32 48 64 128 256 512; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no icon $icon at ${size}x${size}"
  got=$(/usr/bin/python3 -c "from PIL import Image; import sys; print('%dx%d' % Image.open(sys.argv[1]).size)" "$png")
  [ "$got" = "${size}x${size}" ] || fail "icon ${size}x${size} is $got"
done
meta=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -1)
[ -n "$meta" ] || fail "no metainfo"
grep -q "<launchable type=\"desktop-id\">kobi.desktop</launchable>" "$meta" || fail "metainfo does not launch kobi.desktop"
if command -v appstreamcli > /dev/null; then appstreamcli validate --no-net "$meta" > /dev/null || fail "metainfo does not validate"; fi
[ -f "$root/usr/share/kobi/Resources/SketchBlock.ttf" ] || fail "no resources in usr/share/kobi"

# The binary from the package, run from there: it finds its resources from its own prefix.
"$bin" --version | grep -q '^kobi [0-9]' || fail "--version does not print the version"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
answers=$(printf '%s\n' '{"cmd":"step","seconds":2}' '{"cmd":"screen"}' '{"cmd":"nodes"}' |
  (cd / && env -i HOME="$home" PATH=/usr/bin:/bin "$bin" --headless --settings "$home/settings.txt" 2> "$home/err.txt")) ||
  { cat "$home/err.txt"; fail "the packaged binary failed"; }
grep -q '"screen":"Main_page"' <<<"$answers" || { cat "$home/err.txt"; fail "the packaged binary did not reach the main page"; }
grep -q '"picture":"m_3.png"' <<<"$answers" || fail "the main page has no play button"
if grep -qi "missing\|cannot" "$home/err.txt"; then cat "$home/err.txt"; fail "the packaged binary could not load everything"; fi
echo "package checks passed"
