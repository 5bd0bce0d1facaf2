#!/usr/bin/env python3
"""Packs the generated resources for the browser.

Every file of the resource folder the game loads (assets/manifest.txt) goes, as the browser
fetches it, into one of the packages of proj.web/packages.txt: pictures re-encoded as WebP
(kept as they are when WebP is not smaller), long sounds re-encoded at a bitrate fit for a
phone's speaker, each distinct content stored once. The site gets, in DIR/data:

  NAME-HASH.pack      the bytes of every file of package NAME, one after the other (HASH of the
                      contents, so a name never changes meaning and may be cached for ever)
  NAME-HASH.pack.br   the same, brotli-compressed, where that still saves
  packs.js            KOBI_PACKS, the index: the packages in fetch order and, for each file, its
                      package, offset, length and (pictures) its size in the game's pixels and
                      whether it is wholly opaque (1) or not (0)

and writes the list of the site's data files, one a line, to --list (for the offline worker).
"""
import argparse
import concurrent.futures
import fnmatch
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

LONG_SOUND = 100 * 1024    # sounds at least this big are music: re-encoded for the web
MUSIC_KBPS = 56            # mono, which is what a phone's speaker plays
WEBP_QUALITY = 82          # colour; the alpha channel is kept at full quality
COMPRESS_GAIN = 0.95       # a compressed copy is kept only when it is at most this share of the file


def read_packages(path):
    """[(name, [patterns])] in fetch order."""
    packages = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, _, rest = line.partition(":")
            patterns = rest.split()
            if not name.strip().isidentifier() or not patterns:
                raise SystemExit("pack: bad line in %s: %r" % (path, line))
            packages.append((name.strip(), patterns))
    if not packages:
        raise SystemExit("pack: no packages in %s" % path)
    return packages


def package_of(name, packages):
    for i, (_, patterns) in enumerate(packages):
        if any(p != "*" and fnmatch.fnmatchcase(name, p) for p in patterns):
            return i
    for i, (_, patterns) in enumerate(packages):
        if "*" in patterns:
            return i
    raise SystemExit("pack: %s is in no package (add a pattern to packages.txt)" % name)


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise SystemExit("pack: %s failed: %s" % (cmd[0], r.stderr.decode(errors="replace").strip()))


def opaque(src):
    """True when every pixel of the picture is fully opaque."""
    from PIL import Image
    with Image.open(src) as im:
        return im.convert("RGBA").getchannel("A").getextrema() == (255, 255)


def web_bytes(src, is_picture, tmp):
    """The bytes the browser gets for the file at src: the smaller of the original and its re-encoding."""
    with open(src, "rb") as f:
        original = f.read()
    base = os.path.join(tmp, hashlib.sha1(src.encode()).hexdigest())
    if is_picture:
        out = base + ".webp"
        run(["cwebp", "-quiet", "-q", str(WEBP_QUALITY), "-alpha_q", "100", "-m", "6", "-mt", src, "-o", out])
    elif src.endswith(".mp3") and len(original) >= LONG_SOUND:
        out = base + ".mp3"
        run(["lame", "--quiet", "--mp3input", "-m", "m", "-b", str(MUSIC_KBPS), src, out])
    else:
        return original
    with open(out, "rb") as f:
        encoded = f.read()
    return encoded if len(encoded) < len(original) else original


def compress(path):
    """path.br beside path when brotli still shrinks it."""
    run(["brotli", "-f", "-q", "11", "-o", path + ".br", path])
    if os.path.getsize(path + ".br") > COMPRESS_GAIN * os.path.getsize(path):
        os.remove(path + ".br")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--resources", required=True)
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--packages", required=True)
    ap.add_argument("--out", required=True, help="the site's data folder")
    ap.add_argument("--list", required=True, help="where the list of written files goes")
    ap.add_argument("--exclude", action="append", default=[], help="manifest files the browser never loads (glob)")
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()

    # The asset generator's own reader of the manifest.
    sys.path.insert(0, os.path.dirname(os.path.abspath(a.manifest)))
    from generate import read_manifest
    manifest = read_manifest(a.manifest)
    packages = read_packages(a.packages)
    names = sorted(n for n in manifest if not any(fnmatch.fnmatchcase(n, p) for p in a.exclude))
    for n in names:
        if not os.path.isfile(os.path.join(a.resources, n)):
            raise SystemExit("pack: %s is in the manifest but not in %s" % (n, a.resources))
    which = {n: package_of(n, packages) for n in names}

    tmp = tempfile.mkdtemp(prefix="kobi-pack-")
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
            data = dict(zip(names, pool.map(
                lambda n: web_bytes(os.path.join(a.resources, n), manifest[n] is not None, tmp), names)))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    # Each distinct content once, in the earliest package that needs it.
    blobs = [[] for _ in packages]   # per package: [bytes]
    placed = {}                      # digest -> (package, offset, length)
    for n in sorted(names, key=lambda n: (which[n], n)):
        digest = hashlib.sha256(data[n]).hexdigest()
        if digest in placed:
            continue
        p = which[n]
        placed[digest] = (p, sum(len(b) for b in blobs[p]), len(data[n]))
        blobs[p].append(data[n])

    if os.path.isdir(a.out):
        shutil.rmtree(a.out)
    os.makedirs(a.out)
    written = []
    index = {"packs": [], "files": {}}
    for i, (name, _) in enumerate(packages):
        body = b"".join(blobs[i])
        file = "%s-%s.pack" % (name, hashlib.sha256(body).hexdigest()[:12])
        path = os.path.join(a.out, file)
        with open(path, "wb") as f:
            f.write(body)
        compress(path)
        written.append(file)
        index["packs"].append({"name": name, "url": "data/" + file, "bytes": len(body)})
    for n in names:
        p, offset, length = placed[hashlib.sha256(data[n]).hexdigest()]
        entry = [p, offset, length]
        if manifest[n] is not None:
            entry += list(manifest[n]) + [1 if opaque(os.path.join(a.resources, n)) else 0]
        index["files"][n] = entry
    with open(os.path.join(a.out, "packs.js"), "w") as f:
        f.write("// The game's data packages, in the order they are fetched (written by proj.web/pack.py).\n")
        f.write("var KOBI_PACKS = %s;\n" % json.dumps(index, separators=(",", ":"), sort_keys=True))
    compress(os.path.join(a.out, "packs.js"))
    written.append("packs.js")
    with open(a.list, "w") as f:
        f.write("".join("data/%s\n" % w for w in written))
    total = sum(len(b) for bl in blobs for b in bl)
    sizes = ", ".join("%s %.0f KiB" % (name, sum(len(b) for b in blobs[i]) / 1024)
                      for i, (name, _) in enumerate(packages))
    print("pack: %d files, %d distinct, %.2f MiB (%s)" % (len(names), len(placed), total / 1048576, sizes))


if __name__ == "__main__":
    sys.exit(main())
