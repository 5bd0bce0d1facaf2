#!/usr/bin/env python3
# Generates every picture, sound and font the game loads into one folder, checks
# the result against assets/manifest.txt and draws a contact sheet for review.
import argparse
import multiprocessing
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import art_car      # noqa: E402
import art_enemies  # noqa: E402
import art_ui       # noqa: E402
import art_comic    # noqa: E402
import art_icon     # noqa: E402
import art_board    # noqa: E402
import audio        # noqa: E402
import fonts        # noqa: E402

MANIFEST = os.path.join(HERE, "manifest.txt")


def picture_table():
    table = {}
    for mod in (art_car, art_enemies, art_ui, art_comic, art_icon, art_board):
        for name, entry in mod.assets().items():
            if name in table:
                raise SystemExit("picture %s defined twice" % name)
            table[name] = entry
    return table


def read_manifest(path=MANIFEST):
    """name -> (w, h) for pictures, name -> None for sounds and fonts."""
    entries = {}
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) == 2:
                w, h = parts[1].lower().split("x")
                entries[parts[0]] = (int(w), int(h))
            else:
                entries[parts[0]] = None
    return entries


def _make_picture(args):
    name, out = args
    w, h, fn, fargs = picture_table_cached()[name]
    im = fn(*fargs)
    if im.size != (w, h):
        raise RuntimeError("%s drawn at %dx%d, expected %dx%d" % (name, im.width, im.height, w, h))
    tmp = os.path.join(out, ".tmp-" + name)
    if name.endswith(".jpg"):
        if im.mode != "RGB":
            from PIL import Image
            bg = Image.new("RGB", im.size, (0, 0, 0))
            bg.paste(im, (0, 0), im if im.mode == "RGBA" else None)
            im = bg
        im.save(tmp, "JPEG", quality=92, optimize=False, progressive=False)
    else:
        im = im.convert("RGBA")
        im.save(tmp, "PNG", compress_level=9)
    os.replace(tmp, os.path.join(out, name))
    return name


def _make_sound(args):
    name, out = args
    audio.render(name, os.path.join(out, name))
    return name


_TABLE = None


def picture_table_cached():
    global _TABLE
    if _TABLE is None:
        _TABLE = picture_table()
    return _TABLE


def _run(job):
    kind, name, out = job
    if kind == "picture":
        return _make_picture((name, out))
    return _make_sound((name, out))


def contact_sheet(out, names, path):
    from PIL import Image, ImageDraw
    import gfx
    cell, label = 150, 26
    cols = 16
    rows = (len(names) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * cell, rows * (cell + label)), (70, 70, 80))
    d = ImageDraw.Draw(sheet)
    f = gfx.font("sans", 11)
    for i, name in enumerate(names):
        x, y = (i % cols) * cell, (i // cols) * (cell + label)
        for cy in range(0, cell, 15):     # checkerboard shows transparency
            for cx in range(0, cell, 15):
                shade = 200 if (cx // 15 + cy // 15) % 2 else 170
                d.rectangle([x + cx, y + cy, x + cx + 14, y + cy + 14], fill=(shade, shade, shade))
        im = Image.open(os.path.join(out, name)).convert("RGBA")
        w, h = im.size
        k = min((cell - 8) / w, (cell - 8) / h, 4.0)
        th = im.resize((max(1, int(w * k)), max(1, int(h * k))), Image.LANCZOS)
        sheet.paste(th, (x + (cell - th.width) // 2, y + (cell - th.height) // 2), th)
        d.text((x + cell // 2, y + cell + 3), name, font=f, fill=(255, 255, 255), anchor="mt")
        d.text((x + cell // 2, y + cell + 14), "%dx%d" % (w, h), font=f, fill=(200, 220, 255), anchor="mt")
    sheet.save(path, "PNG")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", required=True, help="output folder (the game's resource folder)")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 2))
    ap.add_argument("--stamp", help="file to touch when everything is generated")
    ap.add_argument("--only", nargs="*", help="generate only these names (development)")
    ap.add_argument("--no-sheet", action="store_true", help="skip the contact sheet")
    ap.add_argument("--write-manifest", action="store_true",
                    help="rewrite assets/manifest.txt from what the generator defines")
    args = ap.parse_args()

    t0 = time.time()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    pictures = picture_table_cached()
    sounds = audio.SOUNDS
    font_names = fonts.FONTS

    if args.write_manifest:
        with open(MANIFEST, "w") as f:
            f.write("# Every file the game loads: pictures with their size in pixels, then sounds and fonts.\n")
            f.write("# Generated files must match this list; tests/assets checks the game code against it.\n")
            for name in sorted(pictures):
                f.write("%s %dx%d\n" % (name, pictures[name][0], pictures[name][1]))
            for name in sorted(sounds):
                f.write("%s\n" % name)
            for name in sorted(font_names):
                f.write("%s\n" % name)
        print("wrote", MANIFEST)

    manifest = read_manifest()
    defined = {n: (e[0], e[1]) for n, e in pictures.items()}
    defined.update({n: None for n in sounds})
    defined.update({n: None for n in font_names})
    if defined != manifest:
        missing = sorted(set(manifest) - set(defined))
        extra = sorted(set(defined) - set(manifest))
        wrong = sorted(n for n in set(manifest) & set(defined) if manifest[n] != defined[n])
        raise SystemExit("generator and manifest disagree: missing %s, not in manifest %s, size differs %s"
                         % (missing, extra, wrong))

    jobs = [("picture", n, out) for n in pictures] + [("sound", n, out) for n in sounds]
    if args.only:
        jobs = [j for j in jobs if j[1] in args.only]
    # the big pictures and long sounds first, so the pool ends evenly
    def weight(job):
        if job[0] == "sound":
            return 2e6 if job[1] in audio.MUSIC else 1e5
        w, h = pictures[job[1]][:2]
        return w * h
    jobs.sort(key=weight, reverse=True)
    if args.jobs > 1:
        ctx = multiprocessing.get_context("fork")
        with ctx.Pool(args.jobs) as pool:
            for _ in pool.imap_unordered(_run, jobs, chunksize=1):
                pass
    else:
        for j in jobs:
            _run(j)
    if not args.only:
        fonts.install(out)
        if not args.no_sheet:
            contact_sheet(out, sorted(pictures), os.path.join(out, "contact_sheet.png"))
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("generated\n")
    total = sum(os.path.getsize(os.path.join(out, n)) for n in os.listdir(out)
                if os.path.isfile(os.path.join(out, n)))
    print("assets: %d pictures, %d sounds, %d fonts in %.1f s, folder %.1f MB"
          % (len(pictures), len(sounds), len(font_names), time.time() - t0, total / 1e6))


if __name__ == "__main__":
    main()
