#!/usr/bin/env python3
"""Writes the web app's maskable icon: the game's icon inside the safe circle (the middle 80%)
of a square of the page's sky colour, so that any mask a phone applies keeps the whole picture.
Usage: maskable_icon.py ICON_512.png OUT.png"""
import sys

from PIL import Image

SIZE = 512
SKY = (0x7E, 0xC8, 0xF0, 255)
SAFE = 0.70   # the icon's square fits in the safe circle of diameter 0.8 (0.8 / sqrt(2) = 0.57, and
              # the icon's own corners are transparent, so a little more still stays inside)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    icon = Image.open(sys.argv[1]).convert("RGBA")
    side = int(SIZE * SAFE)
    icon = icon.resize((side, side), Image.LANCZOS)
    out = Image.new("RGBA", (SIZE, SIZE), SKY)
    out.alpha_composite(icon, ((SIZE - side) // 2, (SIZE - side) // 2))
    out.convert("RGB").save(sys.argv[2], optimize=True)


if __name__ == "__main__":
    main()
