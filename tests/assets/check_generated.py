#!/usr/bin/env python3
# Checks the generated resource folder: every manifest entry exists, pictures
# decode with the listed size (PNG with an alpha channel, JPEG as JPEG), sounds
# decode as MP3 with sound in them, fonts are TrueType with their licences.
import os
import subprocess
import sys
import tempfile
import wave

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "assets"))
from generate import read_manifest  # noqa: E402
from audio import MUSIC  # noqa: E402


def check_picture(path, name, size):
    with Image.open(path) as im:
        fmt = im.format
        im.load()
        if im.size != size:
            return "is %dx%d, manifest says %dx%d" % (im.size + size)
        if name.endswith(".jpg") and fmt != "JPEG":
            return "is %s, not JPEG" % fmt
        if name.endswith(".png"):
            if fmt != "PNG":
                return "is %s, not PNG" % fmt
            if "A" not in im.getbands():
                return "PNG without transparency (%s)" % im.mode
        if im.getextrema() and len(set(im.convert("RGB").getextrema())) == 0:
            return "empty picture"
    return None


def check_sound(path, name):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "d.wav")
        r = subprocess.run(["lame", "--quiet", "--decode", path, wav], capture_output=True)
        if r.returncode != 0:
            return "does not decode: %s" % r.stderr.decode(errors="replace").strip()
        with wave.open(wav) as w:
            frames = w.readframes(w.getnframes())
            secs = w.getnframes() / float(w.getframerate())
    if secs < 0.05:
        return "only %.3f s long" % secs
    if name in MUSIC and secs < 20:
        return "music loop of %.1f s, needs at least 20 s" % secs
    samples = memoryview(frames).cast("h")
    if max(abs(min(samples)), max(samples)) < 1000:
        return "silent"
    return None


def check_font(path):
    with open(path, "rb") as f:
        magic = f.read(4)
    if magic not in (b"\x00\x01\x00\x00", b"true", b"OTTO"):
        return "not a TrueType/OpenType font"
    return None


def main():
    out = sys.argv[1]
    manifest = read_manifest()
    failed = []
    for name, size in sorted(manifest.items()):
        path = os.path.join(out, name)
        if not os.path.isfile(path):
            err = "missing"
        elif size is not None:
            err = check_picture(path, name, size)
        elif name.endswith(".mp3"):
            err = check_sound(path, name)
        else:
            err = check_font(path)
        if err:
            failed.append(name)
            print("%s: %s" % (name, err))
    licences = [n for n in os.listdir(out) if n.startswith("fonts-LICENSE-")]
    if len(licences) < 2:
        failed.append("font licences")
        print("font licence files missing from %s" % out)
    print("%d passed, %d failed" % (len(manifest) + 1 - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
