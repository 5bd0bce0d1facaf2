# Screens and interface: backgrounds, sky, road, HUD buttons, pause and save-me,
# game over, blasts, health pack, in-game store, main page, splash, after-game
# screen, upgrade store and coin store.
import math
from PIL import Image
from gfx import Canvas, OUT, lighter, darker, gradient, glow
from gfx import font as gfx_font
import art_car
import art_enemies

SKY = (126, 204, 250)
GOLD = (255, 200, 40)


def flat(w, h, col):
    return Image.new("RGB", (w, h), col)


# ---------------------------------------------------------------- shared widgets
def pill(c, x0, y0, x1, y1, col, text, size, kind="sketch", ow=6):
    r = (y1 - y0) / 2
    c.rect(x0, y0 + 6, x1, y1 + 6, darker(col, 0.45), r=r, ow=ow)        # drop edge
    c.rect(x0, y0, x1, y1, col, r=r, ow=ow, shade=0.35)
    c.rect(x0 + r * 0.6, y0 + 8, x1 - r * 0.6, y0 + (y1 - y0) * 0.32, lighter(col, 0.45), r=(y1 - y0) * 0.12, ow=0,
           shade=0)
    if text:
        c.text_fit((x0 + x1) / 2, (y0 + y1) / 2 + 2, text, size, (x1 - x0) - 2 * r * 0.6, kind, fill=(255, 255, 255),
                   ow=max(4, size // 10))


def text_button(w, h, col, text, size=None):
    c = Canvas(w, h)
    pill(c, 8, 6, w - 8, h - 14, col, text, size or int(h * 0.5))
    return c.finish()


def round_button(size, col, draw_icon, label=None):
    c = Canvas(size, size)
    r = size / 2 - 8
    c.circle(size / 2, size / 2 + 4, r, darker(col, 0.45), ow=6)
    c.circle(size / 2, size / 2, r, col, ow=6, shade=0.35)
    c.ellipse(size / 2, size / 2 - r * 0.55, r * 0.6, r * 0.25, lighter(col, 0.5), ow=0, shade=0)
    draw_icon(c, size / 2, size / 2, r)
    if label:
        c.text_fit(size / 2, size / 2 + r * 0.52, label, int(r * 0.42), r * 1.5, fill=(255, 255, 255), ow=4)
    return c.finish()


def coin(c, x, y, r):
    c.circle(x, y, r, GOLD, ow=max(3, r * 0.12))
    c.circle(x, y, r * 0.7, (250, 170, 20), ow=0, shade=0.2)
    c.text(x, y + 1, "$", int(r * 1.1), "sans", fill=(255, 235, 120), ow=max(1, r * 0.06))


# ---------------------------------------------------------------- sky and road
def sun():
    W = H = 400
    c = Canvas(W, H, bg=SKY + (255,), ss=2)
    for k in range(12):
        a = math.radians(k * 30)
        c.poly([(200 + 110 * math.cos(a - 0.14), 200 + 110 * math.sin(a - 0.14)),
                (200 + 190 * math.cos(a), 200 + 190 * math.sin(a)),
                (200 + 110 * math.cos(a + 0.14), 200 + 110 * math.sin(a + 0.14))], (255, 210, 60), ow=5, shade=0)
    c.circle(200, 200, 120, (255, 220, 50), ow=7, shade=0.25)
    c.circle(160, 180, 14, OUT, ow=0)
    c.circle(240, 180, 14, OUT, ow=0)
    c.arc(200, 215, 50, 38, 20, 160, OUT, 8)
    c.circle(140, 228, 16, (255, 150, 110), ow=0, shade=0)
    c.circle(260, 228, 16, (255, 150, 110), ow=0, shade=0)
    return c.finish().convert("RGB")


def cloud(w, h, seed):
    c = Canvas(w, h)
    puffs = [(0.22, 0.62, 0.2), (0.42, 0.42, 0.3), (0.64, 0.48, 0.26), (0.8, 0.64, 0.17), (0.5, 0.68, 0.22)]
    puffs = puffs[seed:] + puffs[:seed]
    radius = [min(pr * w * 0.9, h * (1 - py) - 4, h * py - 4) for px, py, pr in puffs]
    for (px, py, pr), r in zip(puffs, radius):
        c.circle(px * w, py * h, r, OUT, ow=0, shade=0)
    for (px, py, pr), r in zip(puffs, radius):
        c.circle(px * w, py * h, r - 6, (255, 255, 255), ow=0, shade=0)
    c.ellipse(w * 0.5, h * 0.78, w * 0.36, h * 0.08, (215, 230, 245), ow=0, shade=0)
    return c.finish()


def road():
    """Road tile: grass verge on top, kerb, asphalt with a dashed line, kerb.
    The car's wheels touch the middle of the tile; it tiles left to right."""
    W, H = 2048, 400
    c = Canvas(W, H, ss=1)
    d = c.d
    d.rectangle([0, 0, W, 70], fill=(110, 200, 80))
    d.rectangle([0, 60, W, 70], fill=(80, 160, 60))
    for x in range(0, W, 64):   # grass tufts and flowers
        d.polygon([(x + 10, 60), (x + 18, 40), (x + 26, 60)], fill=(80, 170, 60))
        if (x // 64) % 3 == 0:
            d.ellipse([x + 36, 30, x + 50, 44], fill=(255, 240, 90), outline=OUT, width=2)
    for x in range(0, W, 128):  # kerb stones
        col = (240, 240, 240) if (x // 128) % 2 == 0 else (230, 60, 60)
        d.rectangle([x, 70, x + 128, 100], fill=col, outline=OUT, width=4)
    asphalt = gradient(W, 250, (96, 96, 110), (76, 76, 90))
    c.img.paste(asphalt, (0, 100))
    for x in range(0, W, 256):  # dashes in front of the car's lane
        d.rounded_rectangle([x + 40, 272, x + 200, 290], radius=8, fill=(255, 230, 90), outline=OUT, width=3)
    for k in range(60):         # a little grit
        x = (k * 937) % W
        y = 110 + (k * 53) % 230
        d.ellipse([x, y, x + 6, y + 4], fill=(110, 110, 124))
    d.rectangle([0, 350, W, 372], fill=(200, 200, 200), outline=OUT, width=4)
    d.rectangle([0, 372, W, H], fill=(150, 110, 70))
    d.line([(0, 100), (W, 100)], fill=OUT, width=5)
    return c.img.convert("RGB")


# ---------------------------------------------------------------- HUD
def pause_button():
    c = Canvas(150, 150, bg=SKY + (255,))
    c.rect(10, 10, 140, 140, (255, 150, 40), r=30, ow=6)
    c.rect(48, 40, 66, 110, (255, 255, 255), r=5, ow=4, shade=0)
    c.rect(84, 40, 102, 110, (255, 255, 255), r=5, ow=4, shade=0)
    return c.finish().convert("RGB")


def _cannon_icon(c, x, y, r):
    c.poly([(x - r * 0.5, y + r * 0.1), (x + r * 0.45, y - r * 0.45), (x + r * 0.6, y - r * 0.2),
            (x - r * 0.3, y + r * 0.35)], (70, 70, 80), ow=5)
    c.circle(x - r * 0.35, y + r * 0.3, r * 0.28, (110, 80, 50), ow=5)


def _rocket_icon(c, x, y, r):
    c.poly([(x - r * 0.55, y + r * 0.45), (x + r * 0.45, y - r * 0.5), (x + r * 0.55, y - r * 0.3),
            (x - r * 0.35, y + r * 0.55)], (230, 60, 50), ow=5)
    c.poly([(x + r * 0.35, y - r * 0.55), (x + r * 0.7, y - r * 0.7), (x + r * 0.6, y - r * 0.28)],
           (250, 220, 60), ow=4)


def weapon_button(icon):
    """Light grey so that the game's green or red tint shows."""
    return round_button(170, (236, 240, 236), icon)


def empty_cover(icon):
    c = Canvas(170, 170)
    c.circle(85, 85, 77, (220, 30, 30, 150), ow=6)
    c.line([(45, 45), (125, 125)], (255, 255, 255), 14)
    c.line([(125, 45), (45, 125)], (255, 255, 255), 14)
    return c.finish()


def boost_button():
    def icon(c, x, y, r):
        c.poly([(x - r * 0.1, y - r * 0.7), (x - r * 0.5, y + r * 0.1), (x - r * 0.05, y + r * 0.05),
                (x - r * 0.2, y + r * 0.7), (x + r * 0.5, y - r * 0.15), (x + r * 0.05, y - r * 0.1),
                (x + r * 0.2, y - r * 0.7)], (255, 230, 60), ow=5)
    return round_button(170, (60, 140, 250), icon)


def damage_button(n):
    def icon(c, x, y, r):
        c.text(x, y - r * 0.05, "%dX" % n, int(r * 0.9), "fat", fill=(255, 240, 80), ow=6)
    return round_button(170, (230, 60, 60) if n == 3 else (250, 130, 30), icon, "DAMAGE")


def healthbar():
    W, H = 400, 36
    c = Canvas(W, H, bg=(40, 30, 40, 255), ss=2)
    c.rect(4, 4, W - 4, H - 4, (150, 230, 90), r=10, ow=0, shade=0.4)
    c.rect(12, 7, W - 12, 13, (235, 255, 215), r=3, ow=0, shade=0)
    return c.finish().convert("RGB")


def close_normal():
    c = Canvas(80, 80)
    c.circle(40, 40, 34, (230, 60, 60), ow=5)
    c.line([(26, 26), (54, 54)], (255, 255, 255), 8)
    c.line([(54, 26), (26, 54)], (255, 255, 255), 8)
    return c.finish()


# ---------------------------------------------------------------- pause, save me, game over
def play_icon(c, x, y, r):
    c.poly([(x - r * 0.3, y - r * 0.45), (x + r * 0.5, y), (x - r * 0.3, y + r * 0.45)], (255, 255, 255), ow=5,
           shade=0)


def quit_icon(c, x, y, r):
    c.line([(x - r * 0.35, y - r * 0.35), (x + r * 0.35, y + r * 0.35)], (255, 255, 255), r * 0.2)
    c.line([(x + r * 0.35, y - r * 0.35), (x - r * 0.35, y + r * 0.35)], (255, 255, 255), r * 0.2)


def pause_panel_button(kind):
    if kind == "quit":
        return round_button(260, (230, 60, 60), lambda c, x, y, r: quit_icon(c, x, y - r * 0.15, r * 0.7), "QUIT")
    return round_button(260, (70, 190, 80), lambda c, x, y, r: play_icon(c, x, y - r * 0.15, r * 0.7), "RESUME")


def save_bg():
    W, H = 1300, 900
    c = Canvas(W, H, ss=2)
    c.rect(20, 20, W - 20, H - 20, (255, 240, 200), r=60, ow=10)
    # The game writes the continue price just under this band (120-230 px from
    # the top, lower on smaller screens), so the band stays shallow.
    c.rect(20, 20, W - 20, 124, (250, 120, 40), r=50, ow=10)
    c.text(W / 2, 72, "SAVE KOBI?", 84, "sketch", fill=(255, 255, 255), ow=7)
    # the destroyed car, smoking, as a reminder
    im = art_car.car_body(1).resize((200, 130), Image.LANCZOS).rotate(12, expand=True)
    c.paste(im, 90, 260)
    for k in range(3):
        c.circle(170 + k * 28, 250 - k * 40, 24 + k * 8, (150, 150, 160, 200), ow=4, shade=0)
    c.text(W / 2, 790, "Hurry! Pay before time runs out", 54, "sketch", fill=(250, 120, 40), ow=4)
    return c.finish()


def blue_slab():
    c = Canvas(900, 60, bg=(40, 30, 40, 255), ss=2)
    c.rect(4, 4, 896, 56, (60, 150, 250), r=16, ow=0, shade=0.4)
    c.rect(16, 9, 884, 18, (200, 235, 255), r=4, ow=0, shade=0)
    return c.finish().convert("RGB")


def save_button():
    c = Canvas(440, 170)
    pill(c, 10, 8, 430, 150, (70, 190, 80), None, 0)
    coin(c, 70, 79, 36)
    c.text(262, 82, "SAVE ME", 76, "sketch", fill=(255, 255, 255), ow=7)
    return c.finish()


def game_over_text():
    c = Canvas(900, 300, ss=2)
    # Fitted to the picture's width, so the outlined letters are never cut at the edges.
    c.text_fit(450, 162, "GAME OVER", 170, 820, "fat", fill=OUT, ow=14)
    c.text_fit(450, 150, "GAME OVER", 170, 820, "fat", fill=(240, 60, 50), ow=12)
    return c.finish()


def king(w=380, h=460, laugh=True, dx=0):
    """The wicked king: crown, beard, purple robe, sceptre; `dx` shifts him sideways in the picture."""
    c = Canvas(w, h, ss=2)
    s = w / 380.0
    P = lambda x, y: ((x + dx) * s, y * s)
    c.poly([P(60, 460), P(90, 250), P(290, 250), P(330, 460)], (140, 40, 170), ow=7)        # robe
    c.poly([P(160, 250), P(220, 250), P(230, 460), P(150, 460)], (255, 250, 240), ow=5, shade=0.1)
    for y in (300, 350, 400):
        c.circle((190 + dx) * s, y * s, 7 * s, OUT, ow=0)
    c.stroke([P(300, 180), P(330, 440)], (200, 150, 40), 14 * s, ow=5)                     # sceptre
    c.circle((300 + dx) * s, 170 * s, 26 * s, (230, 40, 80), ow=6)
    c.circle((190 + dx) * s, 170 * s, 95 * s, (255, 205, 165), ow=7)                              # head
    c.poly([P(110, 190), P(270, 190), P(250, 300), P(190, 330), P(130, 300)], (250, 250, 250), ow=6, shade=0.15)
    c.poly([P(95, 110), P(100, 20), P(145, 70), P(190, 10), P(235, 70), P(280, 20), P(285, 110)], GOLD, ow=7)
    for x in (145, 190, 235):
        c.circle((x + dx) * s, 88 * s, 11 * s, (220, 40, 60), ow=4, shade=0)
    for x in (150, 230):
        c.circle((x + dx) * s, 160 * s, 15 * s, (255, 255, 255), ow=5, shade=0)
        c.circle((x - 4 + dx) * s, 162 * s, 7 * s, OUT, ow=0)
    c.line([P(125, 132), P(172, 145)], OUT, 9 * s)
    c.line([P(255, 132), P(208, 145)], OUT, 9 * s)
    if laugh:
        c.ellipse((190 + dx) * s, 230 * s, 48 * s, 34 * s, (140, 20, 40), ow=6, shade=0)
        c.rect((150 + dx) * s, 200 * s, (230 + dx) * s, 214 * s, (255, 255, 255), r=4 * s, ow=0, shade=0)
    else:
        c.arc((190 + dx) * s, 220 * s, 40 * s, 20 * s, 20, 160, OUT, 8 * s)
    c.poly([P(180, 180), P(200, 180), P(196, 204), P(184, 204)], (240, 170, 140), ow=4, shade=0)
    return c.finish()


def bubble(c, x0, y0, x1, y1, tail, fill=(255, 255, 255), ow=8):
    """Comic speech bubble with a tail pointing to `tail`."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    c.poly([(cx - (x1 - x0) * 0.12, cy), tail, (cx + (x1 - x0) * 0.12, cy)], fill, ow=ow, shade=0)
    c.ellipse(cx, cy, (x1 - x0) / 2, (y1 - y0) / 2, fill, ow=ow, shade=0)
    c.poly([(cx - (x1 - x0) * 0.1, cy), tail, (cx + (x1 - x0) * 0.1, cy)], fill, ow=0, shade=0)


def vic():
    c = Canvas(520, 300, ss=2)
    bubble(c, 10, 10, 500, 240, (430, 292))
    c.text(255, 100, "VICTORY", 84, "fat", fill=(230, 50, 60), ow=6)
    c.text(255, 175, "IS MINE! HA HA!", 50, "sketch", fill=(60, 40, 90), ow=0)
    return c.finish()


# ---------------------------------------------------------------- blasts and pickups
def boom_explosion():
    c = Canvas(300, 300)
    c.circle(150, 150, 140, (255, 160, 40, 200), ow=0, shade=0)
    c.circle(150, 150, 110, (255, 220, 90, 220), ow=0, shade=0)
    c.circle(150, 150, 70, (255, 250, 220, 240), ow=0, shade=0)
    return c.finish()


def boom():
    W, H = 500, 400
    c = Canvas(W, H, ss=2)
    pts = []
    for k in range(24):
        a = math.radians(k * 15)
        r = 190 if k % 2 == 0 else 130
        pts.append((250 + r * math.cos(a), 200 + r * 0.8 * math.sin(a)))
    c.poly(pts, (240, 70, 30), ow=8, shade=0.2)
    pts2 = [(250 + (p[0] - 250) * 0.72, 200 + (p[1] - 200) * 0.72) for p in pts]
    c.poly(pts2, (255, 200, 40), ow=6, shade=0.2)
    c.text(250, 205, "BOOM!", 120, "fat", fill=(255, 255, 255), ow=10)
    return c.finish()


def health_pack():
    W, H = 160, 200
    c = Canvas(W, H)
    c.pieslice(80, 70, 72, 180, 360, OUT)
    c.pieslice(80, 70, 66, 180, 360, (255, 255, 255))
    c.pieslice(80, 70, 66, 225, 315, (240, 70, 70))
    for x in (20, 140):
        c.line([(x, 70), (80, 130)], OUT, 3)
    c.line([(80, 4), (80, 130)], OUT, 3)
    c.rect(34, 120, 126, 194, (255, 255, 255), r=14, ow=6)
    c.rect(70, 132, 90, 182, (230, 40, 40), r=3, ow=0, shade=0)
    c.rect(55, 147, 105, 167, (230, 40, 40), r=3, ow=0, shade=0)
    return c.finish()


# ---------------------------------------------------------------- in-game store
def black_ingame_store():
    im = gradient(2048, 1536, (50, 24, 80), (16, 10, 30))
    c = Canvas(2048, 1536, ss=1)
    c.img = im.convert("RGBA")
    import PIL.ImageDraw as ImageDraw
    c.d = ImageDraw.Draw(c.img)
    for k in range(40):   # sparkles
        x = (k * 811) % 2048
        y = (k * 389) % 1536
        c.star(x, y, 10 + (k % 4) * 4, (255, 230, 120, 120), ow=0, shade=0)
    return c.img.convert("RGB")


def shop_title():
    c = Canvas(520, 200, ss=2)
    c.rect(20, 30, 500, 180, (250, 120, 40), r=40, ow=8)
    c.text(260, 104, "SHOP", 110, "fat", fill=(255, 240, 80), ow=8)
    return c.finish()


def store_card(c, x0, x1, rows, col, title, price, icon):
    """One shop item card between x0 and x1. `rows` gives, top to bottom, the
    card top, the counter plaque's top and bottom, the title ribbon centre, the
    item picture centre, the price row and the card bottom. The plaque is left
    blank: the game writes the item's counter on it in yellow."""
    top, plaque0, plaque1, title_y, icon_y, price_y, bottom = rows
    x = (x0 + x1) / 2
    c.rect(x0, top, x1, bottom, (255, 246, 225), r=40, ow=8, shade=0.1)
    c.rect(x0 + 20, plaque0, x1 - 20, plaque1, (46, 26, 60), r=30, ow=6, shade=0)
    c.rect(x0 + 32, plaque0 + 10, x1 - 32, plaque1 - 10, (62, 38, 80), r=22, ow=0, shade=0)
    c.rect(x0 + 16, title_y - 32, x1 - 16, title_y + 32, col, r=28, ow=6)
    c.text_fit(x, title_y + 1, title, 50, x1 - x0 - 70, "sketch", fill=(255, 255, 255), ow=5)
    icon(c, x, icon_y + 20)
    coin(c, x - 60, price_y, 26)
    c.text(x - 24, price_y, "%d" % price, 56, "sketch", fill=(90, 60, 30), ow=0, anchor="lm")


def _icon_booster(c, x, y):
    c.circle(x, y - 20, 80, (60, 140, 250), ow=7)
    c.poly([(x - 10, y - 90), (x - 50, y - 10), (x - 5, y - 15), (x - 20, y + 50), (x + 50, y - 35), (x + 5, y - 30),
            (x + 20, y - 90)], (255, 230, 60), ow=6)


def _icon_cannon(c, x, y):
    im = art_car.cannon(2, False).rotate(35, expand=True, resample=Image.BICUBIC)
    c.paste(im, x - im.width / 2 - 20, y - 20 - im.height / 2)
    c.circle(x + 70, y - 80, 22, (50, 50, 60), ow=5)


def _icon_rocket(c, x, y):
    im = art_car.rocket(2).resize((285, 105), Image.LANCZOS).rotate(30, expand=True, resample=Image.BICUBIC)
    c.paste(im, x - im.width / 2, y - 20 - im.height / 2)


def _icon_damage(n):
    def icon(c, x, y):
        c.star(x, y - 20, 95, (250, 130, 30) if n == 2 else (230, 60, 60), points=8, inner=0.7, ow=7)
        c.text(x, y - 20, "%dX" % n, 90, "fat", fill=(255, 245, 120), ow=7)
    return icon


# Card columns of both shop panels, in the panels' own pixels. The game places
# the side items further out on wider screens, so the side cards are wide
# enough to hold their buy button and counter from 4:3 up to 5:3 screens; the
# counters land at the plaques (about 60-75 px from the panel top) and the buy
# buttons at the card bottoms.
SHOP_COLUMNS = ((24, 556), (668, 1172), (1274, 1806))


def lower_ingame():
    """Bottom row of the shop: double and triple damage cards."""
    W, H = 1900, 700
    c = Canvas(W, H, ss=2)
    c.rect(10, 10, W - 10, H - 10, (120, 70, 180, 220), r=50, ow=8, shade=0.1)
    rows = (14, 22, 118, 160, 335, 545, 686)
    for (x0, x1), n, price in ((SHOP_COLUMNS[0], 2, 100), (SHOP_COLUMNS[2], 3, 150)):
        store_card(c, x0, x1, rows, (250, 120, 40) if n == 2 else (220, 50, 60),
                   "DOUBLE DAMAGE" if n == 2 else "TRIPLE DAMAGE", price, _icon_damage(n))
    c.text(920, 330, "Power up\nyour gun\nfor 5 sec!", 58, "sketch", fill=(255, 240, 120), ow=5)
    return c.finish()


def upper_ingame():
    """Top row of the shop: speed booster, cannon shot and rocket cards."""
    W, H = 1900, 600
    c = Canvas(W, H, ss=2)
    c.rect(10, 10, W - 10, H - 10, (80, 110, 200, 220), r=50, ow=8, shade=0.1)
    rows = (14, 20, 110, 150, 270, 412, 586)
    for (x0, x1), title, price, icon, col in ((SHOP_COLUMNS[0], "SPEED BOOST", 300, _icon_booster, (60, 140, 250)),
                                              (SHOP_COLUMNS[1], "CANNON", 100, _icon_cannon, (110, 110, 130)),
                                              (SHOP_COLUMNS[2], "ROCKET", 300, _icon_rocket, (230, 70, 50))):
        store_card(c, x0, x1, rows, col, title, price, icon)
    return c.finish()


def buy_ingame():
    return text_button(260, 110, (70, 190, 80), "BUY", 56)


def cross(size, col):
    c = Canvas(size, size)
    c.circle(size / 2, size / 2 + 3, size / 2 - 8, darker(col, 0.45), ow=6)
    c.circle(size / 2, size / 2, size / 2 - 8, col, ow=6)
    k = size * 0.22
    for a, b in (((-k, -k), (k, k)), ((k, -k), (-k, k))):
        c.stroke([(size / 2 + a[0], size / 2 + a[1]), (size / 2 + b[0], size / 2 + b[1])], (255, 255, 255),
                 size * 0.11, ow=5)
    return c.finish()


def top_coin_holder():
    # The balance is centred on the holder, so the coin sits in a wide left margin it cannot reach.
    c = Canvas(560, 150, ss=2)
    c.rect(14, 20, 546, 130, (90, 50, 20), r=55, ow=7)
    c.rect(112, 34, 530, 116, (60, 30, 10), r=40, ow=0, shade=0)
    coin(c, 62, 75, 44)
    return c.finish()


# ---------------------------------------------------------------- main page
def coins_store():
    """Coin counter: coin sign on top, blank plaque below for the balance."""
    W, H = 360, 320
    c = Canvas(W, H, ss=2)
    c.rect(20, 120, 340, 300, (255, 235, 170), r=40, ow=7)
    c.rect(20, 30, 340, 150, GOLD, r=40, ow=7)
    coin(c, 90, 90, 44)
    c.text_fit(218, 92, "COINS", 60, 148, "sketch", fill=(255, 255, 255), ow=5)
    # The "+" sits in its own badge on the corner, clear of the word.
    c.circle(318, 50, 22, (70, 190, 80), ow=5, shade=0)
    c.text(318, 50, "+", 40, "sans", fill=(255, 255, 255), ow=0)
    return c.finish()


def icon_button(kind):
    def leaderboard(c, x, y, r):
        for k, hgt in enumerate((0.5, 0.8, 0.35)):
            c.rect(x - r * 0.55 + k * r * 0.38, y + r * 0.45 - r * hgt, x - r * 0.25 + k * r * 0.38, y + r * 0.45,
                   [(200, 200, 210), GOLD, (210, 140, 70)][k], r=3, ow=4, shade=0)
    def sound(on):
        def f(c, x, y, r):
            c.poly([(x - r * 0.5, y - r * 0.2), (x - r * 0.25, y - r * 0.2), (x + r * 0.1, y - r * 0.5),
                    (x + r * 0.1, y + r * 0.5), (x - r * 0.25, y + r * 0.2), (x - r * 0.5, y + r * 0.2)],
                   (255, 255, 255), ow=4, shade=0)
            if on:
                c.arc(x + r * 0.1, y, r * 0.3, r * 0.3, -50, 50, (255, 255, 255), 6)
                c.arc(x + r * 0.1, y, r * 0.5, r * 0.5, -50, 50, (255, 255, 255), 6)
            else:
                c.line([(x + r * 0.25, y - r * 0.25), (x + r * 0.6, y + r * 0.25)], (230, 40, 40), 9)
                c.line([(x + r * 0.6, y - r * 0.25), (x + r * 0.25, y + r * 0.25)], (230, 40, 40), 9)
        return f
    def letter(t, size):
        return lambda c, x, y, r: c.text(x, y, t, int(r * size), "sans", fill=(255, 255, 255), ow=4)
    def tw(c, x, y, r):
        c.ellipse(x, y + r * 0.05, r * 0.42, r * 0.3, (255, 255, 255), ow=0, shade=0)
        c.circle(x + r * 0.3, y - r * 0.2, r * 0.2, (255, 255, 255), ow=0, shade=0)
        c.poly([(x + r * 0.45, y - r * 0.25), (x + r * 0.7, y - r * 0.2), (x + r * 0.45, y - r * 0.1)],
               (255, 200, 60), ow=0, shade=0)
        c.poly([(x - r * 0.3, y), (x - r * 0.7, y - r * 0.35), (x - r * 0.45, y + r * 0.15)], (255, 255, 255), ow=0,
               shade=0)
    def star(c, x, y, r):
        c.star(x, y, r * 0.6, (255, 230, 60), ow=4)
    look = {
        "leaderboard": ((250, 150, 40), leaderboard),
        "sound_on": ((70, 190, 80), sound(True)),
        "sound_off": ((150, 150, 160), sound(False)),
        "facebook": ((60, 90, 180), letter("f", 1.1)),
        "twitter": ((40, 170, 240), tw),
        "rate": ((230, 60, 120), star),
        "replay": ((70, 190, 80), None),
        "home": ((250, 150, 40), None),
    }[kind]
    return round_button(150, look[0], look[1])


def big_round(kind):
    def replay(c, x, y, r):
        c.arc(x, y, r * 0.45, r * 0.45, 30, 320, (255, 255, 255), r * 0.16)
        c.poly([(x + r * 0.3, y - r * 0.5), (x + r * 0.65, y - r * 0.2), (x + r * 0.25, y - r * 0.05)],
               (255, 255, 255), ow=0, shade=0)
    def home(c, x, y, r):
        c.poly([(x - r * 0.55, y), (x, y - r * 0.55), (x + r * 0.55, y)], (255, 255, 255), ow=4, shade=0)
        c.rect(x - r * 0.38, y - r * 0.05, x + r * 0.38, y + r * 0.5, (255, 255, 255), r=4, ow=4, shade=0)
        c.rect(x - r * 0.12, y + r * 0.15, x + r * 0.12, y + r * 0.5, (250, 150, 40), r=3, ow=3, shade=0)
    if kind == "replay":
        return round_button(200, (70, 190, 80), replay)
    return round_button(200, (250, 150, 40), home)


def title(frame):
    """The KOBI logo; frame 2 swaps the highlight colours and sparkles."""
    W, H = 820, 320
    c = Canvas(W, H, ss=2)
    cols = [(255, 80, 60), (255, 190, 40), (70, 190, 80), (60, 140, 250)]
    if frame == 2:
        cols = cols[1:] + cols[:1]
    c.rect(60, 200, 760, 290, (60, 40, 90), r=45, ow=7)
    c.text(410, 246, "ARMED CAR ADVENTURE", 50, "sketch", fill=(255, 255, 255), ow=0)
    # Letters set by their own widths, so the narrow I keeps to the B.
    widths = [c.d.textlength(ch, font=gfx_font("fat", 200 * c.ss)) / c.ss for ch in "KOBI"]
    gap = 14
    x = W / 2 - (sum(widths) + gap * 3) / 2
    for k, ch in enumerate("KOBI"):
        x += widths[k] / 2
        y = 110 + (8 if (k + frame) % 2 else -8)
        c.text(x, y + 8, ch, 200, "fat", fill=OUT, ow=12)
        c.text(x, y, ch, 200, "fat", fill=cols[k], ow=12)
        x += widths[k] / 2 + gap
    for k in range(3):
        sx = [90, 720, 560][k] + (20 if frame == 2 else 0)
        sy = [40, 60, 30][k]
        c.star(sx, sy, 22 if frame == 1 else 30, (255, 255, 200), points=4, inner=0.3, ow=3)
    return c.finish()


def splash():
    W, H = 2048, 1536
    bg = gradient(W, H, (90, 180, 250), (200, 235, 255)).convert("RGBA")
    c = Canvas(W, H, ss=1)
    c.img = bg
    import PIL.ImageDraw as ImageDraw
    c.d = ImageDraw.Draw(c.img)
    rd = road().resize((W, 400))
    c.img.paste(rd, (0, H - 400))
    for x, y, w in ((300, 200, 500), (1300, 300, 600)):
        cl = cloud(w, int(w * 0.5), x % 4)
        c.img.alpha_composite(cl, (x, y))
    car = art_car.car_body(1).resize((800, 520), Image.LANCZOS)
    for wx in (60, 295):
        wh = art_car.wheel().resize((240, 240), Image.LANCZOS)
        car.alpha_composite(wh, (wx * 2 - 120, 520 - 60 * 2 - 120))
    g = art_car.gun(1, False).resize((760, 200), Image.LANCZOS)
    car.alpha_composite(g, (307 * 2 - 380, 520 - 192 * 2 - 100))
    c.img.alpha_composite(car, (250, H - 400 - 340))
    t = title(1).resize((1230, 480), Image.LANCZOS)
    c.img.alpha_composite(t, ((W - 1230) // 2 + 200, 420))
    c2 = Canvas(W, 200, ss=1)
    c2.text(W / 2, 100, "Loading...", 70, "sketch", fill=(255, 255, 255), ow=6)
    c.img.alpha_composite(c2.img, (0, 1000))
    return c.img.convert("RGB")


# ---------------------------------------------------------------- after-game screen
def spanel():
    """Result panel; the game writes the numbers at x 850 on the three rows."""
    W, H = 1300, 720
    c = Canvas(W, H, ss=2)
    c.rect(20, 20, W - 20, H - 20, (255, 246, 225), r=60, ow=10)
    c.rect(20, 20, W - 20, 130, (60, 140, 250), r=60, ow=10)
    c.text(W / 2, 78, "RESULT", 80, "fat", fill=(255, 255, 255), ow=7)
    rows = ((530, "DISTANCE", (60, 140, 250)), (350, "BEST", (250, 150, 40)), (165, "COINS", GOLD))
    for y_up, label, col in rows:
        y = H - y_up
        c.rect(80, y - 62, W - 80, y + 62, lighter(col, 0.6), r=40, ow=6, shade=0)
        c.text(110, y, label, 74, "sketch", fill=col, ow=5, anchor="lm")
        c.rect(620, y - 48, W - 110, y + 48, (255, 255, 255), r=30, ow=5, shade=0)
    coin(c, 545, H - 165, 38)
    c.star(545, H - 350, 42, (255, 200, 40), ow=5)
    return c.finish()


def share_text():
    c = Canvas(460, 120, ss=2)
    c.text(230, 60, "SHARE:", 84, "fat", fill=(255, 255, 255), ow=8)
    return c.finish()


# ---------------------------------------------------------------- upgrade store
UPGRADES = {
    "ssc": ("CANNON", [3000, 6000, 12000], ["Slow fuse", "Bigger bore", "Heavy blast", "Mega mortar"],
            (110, 110, 130)),
    "ssg": ("GUN", [3000, 6000, 12000], ["Single barrel", "Twin barrels", "Triple barrels", "Golden gatling"],
            (70, 130, 70)),
    "ssr": ("ROCKET", [5000, 10000, 20000], ["Refill 240 s", "Refill 90 s", "Refill 60 s", "Refill 30 s"],
            (230, 70, 50)),
    "ssm": ("CAR", [3000, 6000, 12000], ["200 health", "400 health", "600 health", "1000 health"],
            (60, 140, 250)),
}


def upgrade_panel(prefix, level):
    """One row of the upgrade store: the item at this level, its strength, the
    price of the next step, and a slot on the right for the upgrade button."""
    W, H = 1460, 384
    name, prices, notes, col = UPGRADES[prefix]
    bgcol = [(240, 240, 235), (215, 235, 255), (255, 236, 190), (255, 215, 120)][level - 1]
    c = Canvas(W, H, bg=(120, 60, 170, 255) if level <= 2 else (0, 0, 0, 0), ss=2)
    c.rect(14, 14, W - 14, H - 14, bgcol, r=50, ow=9, shade=0.12)
    c.rect(40, 40, 380, H - 40, (255, 255, 255), r=36, ow=6, shade=0.05)
    # the item itself, drawn as it is at this level
    if prefix == "ssc":
        lv = [1, 1, 2, 3][level - 1]
        im = art_car.cannon(lv, False).rotate(20, expand=True, resample=Image.BICUBIC)
        k = 1.0 + 0.1 * level
    elif prefix == "ssg":
        im = art_car.gun(level, False).crop((120, 0, 380, 100))
        k = 1.05 + 0.05 * level
    elif prefix == "ssr":
        im = art_car.rocket([1, 1, 2, 3][level - 1]).rotate(25, expand=True, resample=Image.BICUBIC)
        k = 1.3
    else:
        lv = [1, 1, 2, 3][level - 1]
        im = art_car.car_body(lv)
        for wx in (60, 295):
            im.alpha_composite(art_car.wheel(), (wx - 60, 260 - 60 - 60))
        k = 0.72
    im = im.resize((int(im.width * k), int(im.height * k)), Image.LANCZOS)
    c.paste(im, 210 - im.width / 2, H / 2 - im.height / 2)
    c.text(420, 84, name, 80, "fat", fill=col, ow=6, anchor="lm")
    for s in range(4):   # level stars
        filled = s < level
        c.star(440 + s * 72, 170, 30, GOLD if filled else (200, 200, 200), ow=5)
    c.text(740, 170, "LEVEL %d" % level, 56, "sketch", fill=(60, 40, 90), ow=0, anchor="lm")
    c.text(420, 250, notes[level - 1], 52, "sketch", fill=(90, 70, 60), ow=0, anchor="lm")
    if level < 4:
        coin(c, 450, 318, 24)
        c.text(490, 318, "Next: %d" % prices[level - 1], 50, "sketch", fill=(200, 90, 20), ow=0, anchor="lm")
    else:
        c.text(420, 318, "MAXED OUT!", 56, "fat", fill=(220, 50, 60), ow=4, anchor="lm")
    # slot for the upgrade button on the right
    c.rect(W - 420, 90, W - 50, H - 90, darker(bgcol, 0.12), r=40, ow=5, shade=0)
    if level == 4:
        c.star(W - 235, H / 2, 90, GOLD, ow=7)
        c.text(W - 235, H / 2, "MAX", 54, "fat", fill=(255, 255, 255), ow=5)
    im = c.finish()
    return im.convert("RGB") if level <= 2 else im


def upgrade_button():
    return text_button(300, 130, (70, 190, 80), "UPGRADE", 60)


def buy_coins():
    c = Canvas(330, 330, ss=2)
    c.circle(165, 170, 150, darker(GOLD, 0.45), ow=7)
    c.circle(165, 160, 150, (250, 150, 40), ow=7)
    for k, (x, y) in enumerate(((125, 120), (205, 120), (165, 80))):
        coin(c, x, y, 42)
    c.text(165, 215, "BUY", 80, "fat", fill=(255, 255, 255), ow=7)
    c.text(165, 272, "COINS", 46, "sketch", fill=(255, 255, 255), ow=5)
    return c.finish()


def back_button():
    def icon(c, x, y, r):
        c.poly([(x - r * 0.55, y), (x, y - r * 0.5), (x, y - r * 0.2), (x + r * 0.5, y - r * 0.2),
                (x + r * 0.5, y + r * 0.2), (x, y + r * 0.2), (x, y + r * 0.5)], (255, 255, 255), ow=5, shade=0)
    return round_button(160, (250, 150, 40), icon)


# ---------------------------------------------------------------- coin store
def coin_packs_title():
    c = Canvas(900, 220, ss=2)
    c.rect(20, 30, 880, 200, (255, 200, 40), r=60, ow=9)
    for x in (100, 800):
        coin(c, x, 115, 50)
    c.text(450, 112, "COIN PACKS", 100, "fat", fill=(255, 255, 255), ow=8)
    return c.finish()


# The coin store places its packs 700 x 600 design pixels apart (on 4:3) and
# hangs each price label just under its pack, so a pack may be about this big.
PACK_W, PACK_H = 560, 400


def coin_pack(n):
    W, H = PACK_W, PACK_H
    amount = {1: 5000, 2: 15000, 3: 40000, 4: 125000}[n]
    col = {1: (70, 190, 80), 2: (60, 140, 250), 3: (170, 80, 220), 4: (230, 60, 60)}[n]
    c = Canvas(W, H, ss=2)
    c.rect(14, 14, W - 14, H - 14, (255, 246, 225), r=50, ow=9, shade=0.1)
    c.rect(14, 14, W - 14, 104, col, r=50, ow=9)
    c.text_fit(W / 2, 60, "%d COINS" % amount, 66, W - 90, "sketch", fill=(255, 255, 255), ow=6)
    c.ellipse(W / 2, 352, 200, 24, (225, 210, 180), ow=0, shade=0)     # the heap's shadow
    base = {1: 2, 2: 3, 3: 4, 4: 5}[n]   # a bigger heap for a bigger pack: 3, 6, 10 and 15 coins
    for row in range(base):
        count = base - row
        for i in range(count):
            coin(c, W / 2 + (i - (count - 1) / 2) * 70, 322 - row * 42, 38)
    if n == 4:
        c.star(W - 78, 170, 58, (255, 80, 80), ow=6)
        c.text(W - 78, 173, "BEST", 30, "sans", fill=(255, 255, 255), ow=3)
    return c.finish()


def assets():
    a = {}
    # The run's sky is stretched by (scale_x, scale_y), so it is drawn at the design size; the
    # other backgrounds are scaled by 10000 and can be tiny.
    a["background.jpg"] = (2048, 1536, flat, (2048, 1536, SKY))
    for name, col in (("white_bg.jpg", (226, 243, 255)), ("aftergame_bg.jpg", (255, 206, 100)),
                      ("purple_bg.jpg", (120, 60, 170)), ("booster_bg.jpg", (222, 245, 234)), ("black.jpg", (0, 0, 0)),
                      ("blue-color.jpg", (200, 225, 255))):
        a[name] = (4, 4, flat, (4, 4, col))
    a["just_white.jpg"] = (16, 16, flat, (16, 16, (255, 255, 255)))
    a["sun.jpg"] = (400, 400, sun, ())
    a["cloud1.png"] = (500, 250, cloud, (500, 250, 0))
    a["cloud2.png"] = (420, 210, cloud, (420, 210, 2))
    a["cloud3.png"] = (600, 280, cloud, (600, 280, 4))
    a["path.jpg"] = (2048, 400, road, ())
    a["pause_button.jpg"] = (150, 150, pause_button, ())
    a["canon.png"] = (170, 170, weapon_button, (_cannon_icon,))
    a["rocket_btn.png"] = (170, 170, weapon_button, (_rocket_icon,))
    a["canon_red.png"] = (170, 170, empty_cover, (_cannon_icon,))
    a["rocket_red.png"] = (170, 170, empty_cover, (_rocket_icon,))
    a["boost_button.png"] = (170, 170, boost_button, ())
    a["2x_damage.png"] = (170, 170, damage_button, (2,))
    a["3x_damage.png"] = (170, 170, damage_button, (3,))
    a["healthbar.jpg"] = (400, 36, healthbar, ())
    a["CloseNormal.png"] = (80, 80, close_normal, ())
    a["quit.png"] = (260, 260, pause_panel_button, ("quit",))
    a["resume.png"] = (260, 260, pause_panel_button, ("resume",))
    a["save_bg.png"] = (1300, 900, save_bg, ())
    a["blue_slab.jpg"] = (900, 60, blue_slab, ())
    a["save.png"] = (440, 170, save_button, ())
    a["game_over_text.png"] = (900, 300, game_over_text, ())
    # Game over stands him at 0.95 of the width, so he keeps to the left half of his picture to stay on screen.
    a["king.png"] = (380, 460, king, (380, 460, True, -56))
    a["vic.png"] = (520, 300, vic, ())
    a["boom-explosion.png"] = (300, 300, boom_explosion, ())
    a["boom.png"] = (500, 400, boom, ())
    a["health_pack.png"] = (160, 200, health_pack, ())
    a["black_ingame_store.jpg"] = (2048, 1536, black_ingame_store, ())
    a["shoop_ingame.png"] = (520, 200, shop_title, ())
    a["lower_ingame.png"] = (1900, 700, lower_ingame, ())
    a["upper_ingame.png"] = (1900, 600, upper_ingame, ())
    a["buy_ingame.png"] = (260, 110, buy_ingame, ())
    a["cross_red.png"] = (130, 130, cross, (130, (230, 60, 60)))
    a["cross_store.png"] = (130, 130, cross, (130, (250, 150, 40)))
    a["top_coin_holder.png"] = (560, 150, top_coin_holder, ())
    a["coins_store.png"] = (360, 320, coins_store, ())
    a["m_3.png"] = (420, 150, text_button, (420, 150, (70, 190, 80), "PLAY"))
    a["m_4.png"] = (420, 150, text_button, (420, 150, (250, 150, 40), "STORE"))
    a["comic_b.png"] = (420, 150, text_button, (420, 150, (170, 80, 220), "STORY"))
    for name, kind in (("m_6.png", "leaderboard"), ("m_7.png", "sound_on"), ("m_77.png", "sound_off"),
                       ("m_8.png", "facebook"), ("m_9.png", "twitter"), ("rate_b.png", "rate"),
                       ("sfb.png", "facebook"), ("stw.png", "twitter")):
        a[name] = (150, 150, icon_button, (kind,))
    a["sreplay.png"] = (200, 200, big_round, ("replay",))
    a["shome.png"] = (200, 200, big_round, ("home",))
    a["name_main_page1.png"] = (820, 320, title, (1,))
    a["name_main_page2.png"] = (820, 320, title, (2,))
    a["splash.png"] = (2048, 1536, splash, ())
    a["spanel.png"] = (1300, 720, spanel, ())
    a["share_text.png"] = (460, 120, share_text, ())
    for prefix in UPGRADES:
        for level in (1, 2, 3, 4):
            ext = "jpg" if level <= 2 else "png"
            a["%s%d.%s" % (prefix, level, ext)] = (1460, 384, upgrade_panel, (prefix, level))
    a["upgrade.png"] = (300, 130, upgrade_button, ())
    a["buy_coins.png"] = (330, 330, buy_coins, ())
    a["back_store.png"] = (160, 160, back_button, ())
    a["coin_packs.png"] = (900, 220, coin_packs_title, ())
    for n in (1, 2, 3, 4):
        a["coin%d.png" % n] = (PACK_W, PACK_H, coin_pack, (n,))
    return a
