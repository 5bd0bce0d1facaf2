#!/usr/bin/env bash
# Builds the Debian package the way a release would (an optimised build of its own), then checks
# it: lintian finds no error and no warning, the runtime dependencies with the versions the binary
# needs, every file the desktop entry and the metainfo name, the copyright file, changelog and
# manual page, and that the binary taken out of the package runs headless from there to the main
# page. A plain `cmake --install` to a home prefix puts the binary on that prefix's bin, its
# resources away from the player's progress, and the uninstall target takes it all away again.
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
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 "libsdl2-mixer-2.0-0 (>= 2.6" "libjansson4 (>= 2.14)"; do
  grep -qF "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"

# No error and no warning from lintian (it says "running with root privileges" on stderr as root).
if command -v lintian > /dev/null; then
  lintian --pedantic --fail-on error,warning "$deb" > "$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian"; }
  if grep -q '^[EW]:' "$work/lintian.txt"; then cat "$work/lintian.txt"; fail "lintian reports errors or warnings"; fi
else
  fail "lintian is missing (scripts/packages.txt)"
fi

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
if command -v appstreamcli > /dev/null; then appstreamcli validate --pedantic --no-net "$meta" > /dev/null || fail "metainfo does not validate"; fi
[ -f "$root/usr/share/kobi/Resources/SketchBlock.ttf" ] || fail "no resources in usr/share/kobi"
[ ! -e "$root/usr/share/kobi/Resources/contact_sheet.png" ] || fail "the contact sheet is shipped"
[ -x "$root/usr/games/kobi" ] || fail "no usr/games/kobi in a package of the games section"
grep -q "^License: OFL-1.1" "$root/usr/share/doc/kobi/copyright" || fail "the copyright file lacks the fonts' licence"
first=$(zcat "$root/usr/share/doc/kobi/changelog.gz" | sed -n 1p)
case "$first" in "kobi ($(dpkg-deb -f "$deb" Version)) "*) ;; *) fail "the changelog starts: $first" ;; esac
zgrep -q '^.TH KOBI 6' "$root/usr/share/man/man6/kobi.6.gz" || fail "no manual page kobi.6"
zgrep -q 'scores_url' "$root/usr/share/man/man6/kobi.6.gz" || fail "the manual page does not tell of scores_url"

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

# Installed by hand to a prefix of the player's own: the binary on PREFIX/bin, its resources
# apart from the player's progress (PREFIX/share/kobi is the game's data folder for the prefix
# ~/.local), it runs from there, and the uninstall target takes away every file and nothing else.
prefix=$home/local
mkdir -p "$prefix/share/kobi"
echo "coins=915000" > "$prefix/share/kobi/settings.txt"  # the player's progress, never installed
cmake --install "$work/build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
[ -x "$prefix/bin/kobi" ] || fail "cmake --install to a home prefix put no bin/kobi"
"$prefix/bin/kobi" --version | grep -q '^kobi [0-9]' || fail "the binary installed to a home prefix does not run"
[ "$(ls "$prefix/share/kobi")" = settings.txt ] || fail "installed beside the progress: $(ls "$prefix/share/kobi")"
answers=$(printf '%s\n' '{"cmd":"step","seconds":2}' '{"cmd":"nodes"}' |
  (cd / && env -i HOME="$home" PATH=/usr/bin:/bin "$prefix/bin/kobi" --headless --settings "$home/settings.txt" 2> "$home/err.txt")) ||
  { cat "$home/err.txt"; fail "the binary installed to a home prefix failed"; }
grep -q '"picture":"m_3.png"' <<<"$answers" || { cat "$home/err.txt"; fail "the home install did not find its resources"; }
if grep -qi "missing\|cannot" "$home/err.txt"; then cat "$home/err.txt"; fail "the home install could not load everything"; fi
cmake --build "$work/build" --target uninstall > "$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "uninstall"; }
left=$(cd "$prefix" && find . -type f -o -type l)
[ "$left" = ./share/kobi/settings.txt ] || fail "the uninstall left: $left"
[ ! -e "$prefix/share/games/kobi" ] || fail "the uninstall left the resources' folder"
echo "package checks passed"
