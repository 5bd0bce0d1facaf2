#!/usr/bin/env python3
"""Writes the web app's icons from the generated game pictures: Kobi's car on the sky and road."""
import argparse
import os

from PIL import Image, ImageDraw

SIZES = (180, 192, 512)
SKY = (126, 200, 240, 255)
ROAD = (70, 70, 78, 255)
GRASS = (96, 186, 72, 255)


def icon(resources, size):
    art = 512
    img = Image.new("RGBA", (art, art), SKY)
    d = ImageDraw.Draw(img)
    d.rectangle([0, int(art * 0.66), art, int(art * 0.70)], fill=GRASS)
    d.rectangle([0, int(art * 0.70), art, art], fill=ROAD)
    for x in range(16, art, 128):
        d.rectangle([x, int(art * 0.84), x + 64, int(art * 0.86)], fill=(240, 210, 60, 255))
    car = Image.open(os.path.join(resources, "car_body.png")).convert("RGBA")
    # The car fills most of the width, standing on the road (icons are cut to circles on some phones,
    # so it keeps inside the middle 80%).
    scale = art * 0.72 / car.width
    car = car.resize((max(1, int(car.width * scale)), max(1, int(car.height * scale))), Image.LANCZOS)
    img.alpha_composite(car, ((art - car.width) // 2, int(art * 0.78) - car.height))
    return img.resize((size, size), Image.LANCZOS).convert("RGB")


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--resources", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for s in SIZES:
        icon(a.resources, s).save(os.path.join(a.out, "icon-%d.png" % s), optimize=True)


if __name__ == "__main__":
    main()
