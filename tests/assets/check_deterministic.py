#!/usr/bin/env python3
# Generates a sample of pictures and sounds twice and fails if any file differs
# byte for byte between the two runs.
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "..", "assets", "generate.py")
SAMPLE = ["car_body31.png", "path.jpg", "mons513.png", "comic4.png", "ssg2.jpg", "poof_cloud3.png",
          "gun.mp3", "king_laugh.mp3", "main.mp3"]


def main():
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        for d in (a, b):
            subprocess.run([sys.executable, GEN, "--out", d, "--jobs", "2", "--only"] + SAMPLE, check=True,
                           stdout=subprocess.DEVNULL)
        bad = [n for n in SAMPLE if not filecmp.cmp(os.path.join(a, n), os.path.join(b, n), shallow=False)]
    for n in bad:
        print("%s differs between two runs" % n)
    print("%d passed, %d failed" % (len(SAMPLE) - len(bad), len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
