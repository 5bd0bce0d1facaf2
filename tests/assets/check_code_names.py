#!/usr/bin/env python3
# Fails when the game's code loads a picture, sound or font name that
# assets/manifest.txt does not list (so the generator would not make it).
import argparse
import os
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ASSET = re.compile(r'\.(png|jpg|mp3|ttf)$')


def manifest_names(path):
    names = set()
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                names.add(line.split()[0])
    return names


def strip_comments(src):
    src = re.sub(r'/\*.*?\*/', ' ', src, flags=re.S)
    return re.sub(r'//[^\n]*', ' ', src)


def code_names(classes_dir):
    """(file, name) for every string literal in Classes/**/*.cpp and *.h naming an
    asset file; format patterns ("%s%d.png") and bare endings (".png", the tail
    of a name built in code) are left out, the manifest lists the names they build."""
    found = []
    if not os.path.isdir(classes_dir):
        return found
    sources = []
    for folder, dirs, files in os.walk(classes_dir):
        dirs.sort()
        for name in files:
            if name.endswith((".cpp", ".h")):
                sources.append(os.path.relpath(os.path.join(folder, name), classes_dir))
    for fn in sorted(sources):
        with open(os.path.join(classes_dir, fn), errors="replace") as f:
            src = strip_comments(f.read())
        for lit in LITERAL.findall(src):
            if ASSET.search(lit) and "%" not in lit and not lit.startswith("."):
                found.append((fn, lit))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(os.path.join(here, "..", ".."))
    ap = argparse.ArgumentParser()
    ap.add_argument("--classes", default=os.path.join(root, "Classes"))
    ap.add_argument("--manifest", default=os.path.join(root, "assets", "manifest.txt"))
    args = ap.parse_args()
    names = manifest_names(args.manifest)
    found = code_names(args.classes)
    missing = [(fn, n) for fn, n in found if n not in names]
    for fn, n in missing:
        print("%s loads \"%s\", which assets/manifest.txt does not list" % (fn, n))
    print("%d asset names in the code checked against %d manifest entries" % (len(found), len(names)))
    print("%d passed, %d failed" % (len(found) - len(missing), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
