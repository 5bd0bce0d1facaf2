# Drawing toolkit for the generated artwork: supersampled canvas, outlined and
# shaded shapes, outlined text, and the shared cartoon palette.
import math
import os
from PIL import Image, ImageDraw, ImageFont, ImageFilter

OUT = (34, 24, 40, 255)          # the dark outline every shape gets

FONT_DIRS = [
    "/usr/share/fonts/truetype/cabinsketch",
    "/usr/share/fonts/truetype/leckerli-one",
    "/usr/share/fonts/opentype/comic-neue",
    "/usr/share/fonts/truetype/dejavu",
]
FONT_FILES = {
    "sketch": "CabinSketch-Bold.ttf",
    "fat": "LeckerliOne-Regular.ttf",
    "comic": "ComicNeue-Bold.otf",
    "sans": "DejaVuSans-Bold.ttf",
}
_font_cache = {}


def font_path(kind):
    name = FONT_FILES[kind]
    for d in FONT_DIRS:
        p = os.path.join(d, name)
        if os.path.exists(p):
            return p
    raise FileNotFoundError("font %s not installed (see scripts/packages.txt)" % name)


def font(kind, size):
    key = (kind, int(size))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(font_path(kind), int(size))
    return _font_cache[key]


def rgba(c, a=255):
    if len(c) == 4:
        return tuple(c)
    return (c[0], c[1], c[2], a)


def mix(c1, c2, t):
    return tuple(int(round(c1[i] + (c2[i] - c1[i]) * t)) for i in range(3)) + (
        (int(round(rgba(c1)[3] + (rgba(c2)[3] - rgba(c1)[3]) * t)),))


def lighter(c, t=0.35):
    return mix(rgba(c), (255, 255, 255, rgba(c)[3]), t)


def darker(c, t=0.3):
    return mix(rgba(c), (0, 0, 0, rgba(c)[3]), t)


class Canvas:
    """An RGBA picture drawn at `ss` times its size and shrunk on finish, so
    every edge is antialiased. Coordinates are in final pixels, origin top left."""

    def __init__(self, w, h, bg=(0, 0, 0, 0), ss=3):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), rgba(bg))
        self.d = ImageDraw.Draw(self.img)

    # -- coordinate helpers
    def s(self, v):
        return v * self.ss

    def pts(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    # -- primitives
    def _fill_mask(self, draw_fn, fill, shade):
        """Fill the area drawn by draw_fn(ImageDraw) with `fill`, shaded by a
        vertical gradient (lighter on top, darker below) when shade > 0."""
        mask = Image.new("L", self.img.size, 0)
        draw_fn(ImageDraw.Draw(mask))
        box = mask.getbbox()
        if not box:
            return
        fill = rgba(fill)
        x0, y0, x1, y1 = box
        if shade > 0:
            top, bot = lighter(fill, shade), darker(fill, shade * 0.8)
            hgt = max(1, y1 - y0)
            grad = Image.new("RGBA", (1, hgt))
            for y in range(hgt):
                t = y / hgt
                # flat middle band keeps the colours bright and cartoon-like
                if t < 0.35:
                    c = mix(top, fill, t / 0.35)
                elif t < 0.7:
                    c = fill
                else:
                    c = mix(fill, bot, (t - 0.7) / 0.3)
                grad.putpixel((0, y), c)
            grad = grad.resize((x1 - x0, hgt))
        else:
            grad = Image.new("RGBA", (x1 - x0, y1 - y0), fill)
        m = mask.crop(box)
        if fill[3] < 255:
            m = m.point(lambda v: v * fill[3] // 255)
            grad.putalpha(255)
        self.img.paste(grad, (x0, y0), m)

    def ellipse(self, cx, cy, rx, ry, fill, ow=5, outline=OUT, shade=0.3):
        s = self.ss
        if ow:
            self.d.ellipse([(cx - rx - ow) * s, (cy - ry - ow) * s, (cx + rx + ow) * s, (cy + ry + ow) * s],
                           fill=rgba(outline))
        self._fill_mask(lambda d: d.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], fill=255),
                        fill, shade)

    def circle(self, cx, cy, r, fill, **kw):
        self.ellipse(cx, cy, r, r, fill, **kw)

    def rect(self, x0, y0, x1, y1, fill, r=0, ow=5, outline=OUT, shade=0.3):
        s = self.ss
        if ow:
            self.d.rounded_rectangle([(x0 - ow) * s, (y0 - ow) * s, (x1 + ow) * s, (y1 + ow) * s],
                                     radius=(r + ow) * s if r else 0, fill=rgba(outline))
        self._fill_mask(lambda d: d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], radius=r * s, fill=255),
                        fill, shade)

    def poly(self, points, fill, ow=5, outline=OUT, shade=0.3):
        p = self.pts(points)
        if ow:
            self.d.polygon(p, fill=rgba(outline))
            self.d.line(p + [p[0]], fill=rgba(outline), width=int(2 * ow * self.ss), joint="curve")
            for x, y in p:
                r = ow * self.ss
                self.d.ellipse([x - r, y - r, x + r, y + r], fill=rgba(outline))
        self._fill_mask(lambda d: d.polygon(p, fill=255), fill, shade)

    def line(self, points, fill, width, rounded=True):
        p = self.pts(points)
        self.d.line(p, fill=rgba(fill), width=int(width * self.ss), joint="curve")
        if rounded:
            r = width * self.ss / 2
            for x, y in (p[0], p[-1]):
                self.d.ellipse([x - r, y - r, x + r, y + r], fill=rgba(fill))

    def stroke(self, points, fill, width, ow=4, outline=OUT):
        """A thick limb or stick: an outlined line with round ends."""
        if ow:
            self.line(points, outline, width + 2 * ow)
        self.line(points, fill, width)

    def arc(self, cx, cy, rx, ry, a0, a1, fill, width):
        s = self.ss
        self.d.arc([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], a0, a1,
                   fill=rgba(fill), width=int(width * s))

    def pieslice(self, cx, cy, r, a0, a1, fill):
        s = self.ss
        self.d.pieslice([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], a0, a1, fill=rgba(fill))

    def text(self, x, y, txt, size, kind="sketch", fill=(255, 255, 255), ow=None, outline=OUT,
             anchor="mm", spacing=8, align="center"):
        if ow is None:
            ow = max(2, int(size * 0.08))
        f = font(kind, size * self.ss)
        self.d.multiline_text((x * self.ss, y * self.ss), txt, font=f, fill=rgba(fill), anchor=anchor,
                              stroke_width=int(ow * self.ss), stroke_fill=rgba(outline),
                              spacing=spacing * self.ss, align=align)

    def text_fit(self, x, y, txt, size, max_w, kind="sketch", **kw):
        """Outlined text, shrunk until it fits in max_w pixels."""
        while size > 8:
            f = font(kind, size * self.ss)
            box = self.d.multiline_textbbox((0, 0), txt, font=f, anchor="mm")
            if (box[2] - box[0]) / self.ss <= max_w:
                break
            size -= 2
        self.text(x, y, txt, size, kind, **kw)

    def star(self, cx, cy, r, fill, points=5, inner=0.45, rot=-90, **kw):
        pts = []
        for i in range(points * 2):
            rr = r if i % 2 == 0 else r * inner
            a = math.radians(rot + i * 180 / points)
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.poly(pts, fill, **kw)

    def paste(self, im, x, y):
        """Paste a finished (final-size) RGBA picture with its top left at (x, y)."""
        big = im.resize((im.width * self.ss, im.height * self.ss), Image.LANCZOS)
        self.img.alpha_composite(big, (int(x * self.ss), int(y * self.ss)))

    def finish(self):
        if self.ss == 1:
            return self.img
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def gradient(w, h, top, bottom):
    """Opaque vertical gradient picture."""
    col = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        col.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)))
    return col.resize((w, h))


def rotated(im, deg, center=None):
    """Rotate a finished RGBA picture counter-clockwise by deg, same size."""
    return im.rotate(deg, resample=Image.BICUBIC, center=center)


def glow(w, h, color, falloff=2.0):
    """Soft round glow with transparent edge (particle textures)."""
    im = Image.new("RGBA", (w, h))
    px = im.load()
    cx, cy = (w - 1) / 2, (h - 1) / 2
    for y in range(h):
        for x in range(w):
            d = math.hypot((x - cx) / (w / 2), (y - cy) / (h / 2))
            a = max(0.0, 1 - d) ** falloff
            px[x, y] = (color[0], color[1], color[2], int(255 * a))
    return im


def fade(im, alpha):
    """Multiply a picture's transparency by alpha (0..1)."""
    r, g, b, a = im.split()
    a = a.point(lambda v: int(v * alpha))
    return Image.merge("RGBA", (r, g, b, a))


def blur(im, radius):
    return im.filter(ImageFilter.GaussianBlur(radius))
