# Enemies: birds, witches, missiles, the seven ground troops with their dying
# and blood frames, the seven monsters and their fireballs, particle textures.
import math
from PIL import Image, ImageOps
from gfx import Canvas, OUT, lighter, darker, glow, fade, rotated

SKIN = (255, 214, 170)


# ---------------------------------------------------------------- flyers
def bird(frame):
    """Angry little bird facing left; wings up, level, down, level."""
    W, H = 150, 110
    c = Canvas(W, H)
    wing = [-1.0, 0.0, 1.0, 0.0][frame]
    body = (120, 90, 210)
    # far wing
    c.poly([(80, 52), (112, 52 - 40 * -wing - 6), (124, 50 - 30 * -wing)], darker(body, 0.2), ow=4)
    c.poly([(128, 56), (148, 44), (146, 70)], darker(body, 0.1), ow=4)  # tail
    c.ellipse(82, 60, 46, 30, body, ow=5)
    c.ellipse(86, 70, 26, 14, (250, 220, 240), ow=0, shade=0)           # belly
    c.poly([(34, 52), (6, 60), (34, 68)], (255, 180, 40), ow=4)          # beak
    c.circle(52, 50, 10, (255, 255, 255), ow=3, shade=0)
    c.circle(48, 51, 5, OUT, ow=0)
    c.line([(40, 36), (62, 42)], OUT, 5)                                 # angry brow
    # near wing: tip swings from above the back to below the belly
    tip_y = 60 + 46 * wing
    c.poly([(72, 56), (100, 54), (118, tip_y - 6), (96, tip_y + 6)], lighter(body, 0.2), ow=5)
    for k in (0, 1):   # feet
        c.line([(80 + k * 14, 88), (78 + k * 14, 98)], (255, 170, 40), 4)
    return c.finish()


def witch(frame):
    """Witch riding her broom, facing left; cape and hat flutter, she bobs."""
    W, H = 220, 180
    c = Canvas(W, H)
    bob = [0, -4, 2][frame]
    flap = [0, 1, 2][frame]
    # broom: stick to the left, bristles right
    c.stroke([(14, 122 + bob), (170, 112 + bob)], (150, 100, 50), 8, ow=4)
    for k in range(6):
        c.stroke([(160, 112 + bob), (212 - flap * 3, 94 + k * 8 + bob)], (230, 180, 70), 6, ow=3)
    c.rect(150, 104 + bob, 166, 122 + bob, (200, 60, 60), r=3, ow=3, shade=0)
    # cape billowing behind
    c.poly([(110, 70 + bob), (176 + flap * 8, 60 + flap * 6 + bob), (186 + flap * 4, 92 + bob), (120, 100 + bob)],
           (130, 40, 160), ow=5)
    # dress and legs
    c.poly([(80, 74 + bob), (124, 72 + bob), (132, 118 + bob), (72, 120 + bob)], (170, 60, 200), ow=5)
    c.stroke([(82, 118 + bob), (62, 140 + bob)], (40, 40, 50), 9, ow=3)
    c.ellipse(56, 144 + bob, 12, 6, (40, 40, 50), ow=3, shade=0)
    # arms on the broom
    c.stroke([(92, 84 + bob), (60, 112 + bob)], (170, 60, 200), 10, ow=3)
    c.circle(56, 116 + bob, 7, (140, 210, 100), ow=3, shade=0)
    # head, long nose, grin
    c.circle(96, 56 + bob, 22, (140, 210, 100), ow=5)
    c.poly([(78, 56 + bob), (56, 66 + bob), (80, 66 + bob)], (120, 190, 80), ow=3, shade=0)
    c.circle(88, 50 + bob, 4, OUT, ow=0)
    c.arc(86, 68 + bob, 10, 6, 0, 160, OUT, 3)
    c.line([(106, 40 + bob), (140, 30 + bob)], (250, 120, 40), 5)       # hair
    c.line([(110, 46 + bob), (142, 46 + bob)], (250, 120, 40), 5)
    # hat: brim and bent tip that bounces
    c.ellipse(98, 36 + bob, 34, 7, (40, 36, 60), ow=4, shade=0)
    tip = [(132, 4), (138, 10), (128, 0)][frame]
    c.poly([(80, 34 + bob), (116, 34 + bob), (tip[0], tip[1] + bob + 6), (100, 14 + bob)], (40, 36, 60), ow=4)
    c.rect(84, 28 + bob, 114, 34 + bob, (250, 200, 50), r=2, ow=2, shade=0)
    return c.finish()


def missile(frame):
    """Missile pointing left with a flickering exhaust on the right."""
    W, H = 200, 80
    c = Canvas(W, H)
    flame = [0, 14, 6][frame]
    for k, col in enumerate([(255, 110, 20), (255, 200, 40), (255, 250, 220)]):
        ln = 40 + flame - k * 12
        c.poly([(158, 28 + k * 4), (158 + ln, 40), (158, 52 - k * 4)], col, ow=3 if k == 0 else 0, shade=0)
    c.poly([(132, 22), (160, 8), (164, 30)], (200, 40, 40), ow=4)
    c.poly([(132, 58), (160, 72), (164, 50)], (200, 40, 40), ow=4)
    c.rect(40, 26, 160, 54, (190, 196, 210), r=10, ow=4)
    c.poly([(44, 26), (8, 40), (44, 54)], (220, 40, 40), ow=4)
    c.rect(100, 26, 112, 54, (250, 200, 40), r=2, ow=0, shade=0)
    c.circle(70, 40, 6, (40, 40, 50), ow=0, shade=0)
    return c.finish()


def buzzer(k=1.0):
    """Missile warning sign; the game shows it at its own pixel size on every screen, so it is drawn small."""
    c = Canvas(round(120 * k), round(110 * k))
    c.poly([(60 * k, 8 * k), (114 * k, 100 * k), (6 * k, 100 * k)], (255, 210, 30), ow=max(3, round(6 * k)))
    c.text(60 * k, 66 * k, "!", round(64 * k), "sans", fill=(220, 30, 30), ow=max(2, round(4 * k)))
    return c.finish()


# ---------------------------------------------------------------- ground troops
GROUND = {
    # kind: (frames, width, height, skin, shirt, pants, gear)
    "run": (17, 100, 118, (130, 200, 90), (200, 60, 60), (70, 60, 120), "dagger"),
    "stone": (17, 90, 100, (200, 150, 100), (150, 100, 50), (120, 80, 40), "stone"),
    "sord": (17, 80, 90, SKIN, (180, 180, 200), (80, 80, 110), "sword"),
    "fire": (17, 70, 80, (230, 90, 70), (250, 160, 40), (120, 40, 40), "torch"),
    "army": (18, 100, 118, SKIN, (100, 130, 60), (80, 100, 50), "rifle"),
    "vick": (12, 220, 244, (255, 200, 160), (60, 120, 200), (120, 80, 50), "axe"),
}


def walker(W, H, phase, skin, shirt, pants, gear, facing_left=True, hit=0.0):
    """A cartoon trooper walking; drawn facing right, mirrored when facing left."""
    c = Canvas(W, H)
    s = H / 100.0
    ow = max(2.5, 3.0 * s * 0.8)
    swing = math.sin(phase)
    bob = -abs(math.cos(phase)) * 3 * s
    cx = W / 2
    hip = (cx - 2 * s, 62 * s + bob)
    leg = 34 * s

    def limb(base, ang_deg, length, col, width):
        a = math.radians(90 - ang_deg)
        end = (base[0] + length * math.cos(a), base[1] + length * math.sin(a))
        c.stroke([base, end], col, width, ow=ow)
        return end

    # back leg and back arm darker, drawn first
    foot_b = limb(hip, -30 * swing, leg, darker(pants, 0.25), 11 * s)
    c.ellipse(foot_b[0] + 4 * s, min(foot_b[1], H - 5 * s), 8 * s, 4 * s, (50, 40, 40), ow=ow * 0.7, shade=0)
    shoulder = (cx, 36 * s + bob)
    limb(shoulder, -40 * swing, 26 * s, darker(shirt, 0.25), 9 * s)
    # body
    c.rect(cx - 13 * s, 30 * s + bob, cx + 13 * s, 64 * s + bob, shirt, r=8 * s, ow=ow)
    c.rect(cx - 13 * s, 54 * s + bob, cx + 13 * s, 60 * s + bob, (60, 40, 30), r=2 * s, ow=0, shade=0)
    foot_f = limb(hip, 30 * swing, leg, pants, 11 * s)
    c.ellipse(foot_f[0] + 4 * s, min(foot_f[1], H - 5 * s), 8 * s, 4 * s, (50, 40, 40), ow=ow * 0.7, shade=0)
    # head
    hx, hy = cx + 3 * s, 18 * s + bob
    c.circle(hx, hy, 14 * s, skin, ow=ow)
    c.circle(hx + 7 * s, hy - 2 * s, 4 * s, (255, 255, 255), ow=ow * 0.5, shade=0)
    c.circle(hx + 8.5 * s, hy - 2 * s, 2 * s, OUT, ow=0)
    c.line([(hx + 2 * s, hy - 8 * s), (hx + 12 * s, hy - 5 * s)], OUT, 2.5 * s)
    c.line([(hx + 4 * s, hy + 7 * s), (hx + 11 * s, hy + 6 * s)], OUT, 2 * s)
    # head gear
    if gear == "rifle":
        c.ellipse(hx, hy - 8 * s, 16 * s, 9 * s, (80, 100, 50), ow=ow)
    elif gear == "sword":
        c.ellipse(hx, hy - 6 * s, 15 * s, 11 * s, (190, 190, 210), ow=ow)
        c.rect(hx - 2 * s, hy - 22 * s, hx + 2 * s, hy - 14 * s, (220, 40, 40), r=1, ow=ow * 0.6, shade=0)
    elif gear == "dagger":
        c.rect(hx - 14 * s, hy - 10 * s, hx + 14 * s, hy - 5 * s, (220, 40, 40), r=2 * s, ow=ow * 0.6, shade=0)
        c.poly([(hx - 14 * s, hy - 8 * s), (hx - 24 * s, hy - 14 * s + swing * 3 * s), (hx - 22 * s, hy - 2 * s)],
               (220, 40, 40), ow=ow * 0.6, shade=0)
    elif gear == "axe":
        c.ellipse(hx, hy - 7 * s, 15 * s, 9 * s, (170, 170, 190), ow=ow)
        for sx in (-1, 1):
            c.poly([(hx + sx * 12 * s, hy - 10 * s), (hx + sx * 22 * s, hy - 26 * s), (hx + sx * 16 * s, hy - 8 * s)],
                   (250, 245, 220), ow=ow * 0.7, shade=0)
        c.poly([(hx - 8 * s, hy + 4 * s), (hx + 12 * s, hy + 4 * s), (hx + 4 * s, hy + 22 * s)],
               (240, 150, 40), ow=ow * 0.7)   # beard
    elif gear == "stone":
        c.ellipse(hx - 2 * s, hy - 11 * s, 14 * s, 6 * s, (120, 80, 40), ow=ow * 0.7, shade=0)
    elif gear == "torch":
        for k in (-1, 0, 1):
            c.poly([(hx + k * 8 * s - 4 * s, hy - 10 * s), (hx + k * 8 * s, hy - 20 * s), (hx + k * 8 * s + 4 * s, hy - 10 * s)],
                   (250, 160, 40), ow=ow * 0.6, shade=0)
    # front arm with the weapon
    if gear == "stone":
        hand = (cx + 6 * s, 6 * s + bob)
        c.stroke([shoulder, hand], shirt, 9 * s, ow=ow)
        c.circle(hand[0], hand[1] - 2 * s, 14 * s, (150, 150, 160), ow=ow)
        c.circle(hand[0] - 4 * s, hand[1] - 6 * s, 4 * s, (200, 200, 210), ow=0, shade=0)
    else:
        hand = limb(shoulder, 50 + 20 * swing, 24 * s, shirt, 9 * s)
        if gear == "dagger":
            c.poly([(hand[0], hand[1] - 3 * s), (hand[0] + 22 * s, hand[1] - 1 * s), (hand[0], hand[1] + 3 * s)],
                   (220, 225, 235), ow=ow * 0.6, shade=0)
        elif gear == "sword":
            c.stroke([(hand[0] - 4 * s, hand[1] + 4 * s), (hand[0] + 22 * s, hand[1] - 28 * s)], (225, 230, 240), 5 * s,
                     ow=ow * 0.6)
            c.line([(hand[0] - 6 * s, hand[1] - 4 * s), (hand[0] + 6 * s, hand[1] + 6 * s)], (240, 190, 40), 4 * s)
        elif gear == "torch":
            c.stroke([(hand[0], hand[1] + 6 * s), (hand[0] + 8 * s, hand[1] - 16 * s)], (130, 80, 40), 5 * s, ow=ow * 0.6)
            fl = 1 + 0.3 * math.sin(phase * 3)
            c.ellipse(hand[0] + 9 * s, hand[1] - 24 * s, 7 * s, 11 * s * fl, (255, 140, 30), ow=ow * 0.6, shade=0)
            c.ellipse(hand[0] + 9 * s, hand[1] - 22 * s, 3.5 * s, 6 * s * fl, (255, 240, 120), ow=0, shade=0)
        elif gear == "rifle":
            c.rect(hand[0] - 14 * s, hand[1] - 3 * s, hand[0] + 26 * s, hand[1] + 3 * s, (70, 60, 50), r=2 * s,
                   ow=ow * 0.6, shade=0)
        elif gear == "axe":
            c.stroke([(hand[0] - 2 * s, hand[1] + 8 * s), (hand[0] + 10 * s, hand[1] - 24 * s)], (130, 80, 40), 5 * s,
                     ow=ow * 0.6)
            c.poly([(hand[0] + 6 * s, hand[1] - 30 * s), (hand[0] + 26 * s, hand[1] - 34 * s),
                    (hand[0] + 24 * s, hand[1] - 14 * s), (hand[0] + 8 * s, hand[1] - 18 * s)],
                   (200, 205, 220), ow=ow * 0.7)
        c.circle(hand[0], hand[1], 4.5 * s, skin, ow=ow * 0.6, shade=0)
    im = c.finish()
    return ImageOps.mirror(im) if facing_left else im


def ground_frame(kind, n):
    frames, W, H, skin, shirt, pants, gear = GROUND[kind]
    phase = 2 * math.pi * (n - 1) / frames
    # the pictures play from the highest number down, so count the phase down too
    phase = -phase
    # vick is mirrored by the game, so he is drawn facing right
    return walker(W, H, phase, skin, shirt, pants, gear, facing_left=(kind != "vick"))


def ground_monster(n):
    """A stomping purple ogre, facing left; three frames of its stomp."""
    W, H = 200, 214
    c = Canvas(W, H)
    lift = [0, 10, 20][n - 1]
    body = (150, 90, 200)
    c.stroke([(120, 150), (130, 200)], darker(body, 0.25), 26, ow=5)      # back leg
    c.ellipse(132, 204, 22, 9, (60, 40, 60), ow=4, shade=0)
    c.ellipse(100, 110, 70, 70, body, ow=6)
    c.ellipse(92, 125, 40, 36, (220, 190, 240), ow=0, shade=0.15)
    c.stroke([(76, 160), (66, 200 - lift)], body, 26, ow=5)               # stomping front leg
    c.ellipse(60, 204 - lift, 24, 9, (60, 40, 60), ow=4, shade=0)
    for k, x in enumerate((68, 100)):
        c.circle(x, 80, 13, (255, 255, 255), ow=4, shade=0)
        c.circle(x - 5, 82, 6, OUT, ow=0)
    c.poly([(54, 64), (86, 72), (88, 64)], OUT, ow=0, shade=0)
    c.poly([(50, 112), (110, 112), (100, 134), (58, 134)], (120, 30, 40), ow=4, shade=0)
    for x in (62, 78, 94):
        c.poly([(x, 112), (x + 8, 112), (x + 4, 122)], (255, 255, 255), ow=2, shade=0)
    for sx, hx in ((-1, 60), (1, 140)):
        c.poly([(hx - 12, 52), (hx + sx * 14, 16), (hx + 10, 50)], (250, 240, 210), ow=4)
    arm = 12 - lift
    c.stroke([(50, 110), (22, 150 - arm)], body, 20, ow=5)
    c.circle(20, 154 - arm, 13, body, ow=4)
    return c.finish()


def shot(n):
    """A hit trooper falling over: struck, tipping, falling, down with stars."""
    W, H = 110, 110
    base = walker(90, 100, 0.0, (130, 200, 90), (200, 60, 60), (70, 60, 120), "dagger", facing_left=True)
    c = Canvas(W, H, ss=1)
    ang = [0, -30, -62, -88][n - 1]
    fig = base.rotate(ang, resample=Image.BICUBIC, expand=True)
    fig = fig.resize((int(fig.width * 0.85), int(fig.height * 0.85)), Image.LANCZOS)
    drop = [0, 4, 12, 24][n - 1]
    c.img.alpha_composite(fig, (max(0, (W - fig.width) // 2), max(0, min(H - fig.height, (H - fig.height) // 2 + drop))))
    stars = Canvas(W, H)
    for k in range(3):
        a = math.radians(n * 50 + k * 120)
        stars.star(34 + 26 * math.cos(a), 22 + 10 * math.sin(a), 9, (255, 230, 50), ow=2)
    im = c.img
    im.alpha_composite(stars.finish())
    if n == 4:
        d = Canvas(W, H)
        d.ellipse(55, 100, 40, 7, (0, 0, 0, 90), ow=0, shade=0)
        under = d.finish()
        under.alpha_composite(im)
        im = under
    return im


def poof_cloud(n):
    """Red hit puff: grows and fades over seven frames."""
    W = H = 128
    c = Canvas(W, H)
    t = n / 6.0
    r = 16 + 40 * t
    alpha = int(255 * (1 - 0.8 * t))
    col = (220, 30, 40, alpha)
    for k in range(7):
        a = math.radians(k * 51 + 20)
        rr = r * (0.55 + 0.12 * (k % 3))
        c.circle(64 + r * 0.55 * math.cos(a), 64 + r * 0.55 * math.sin(a), rr,
                 col, ow=3 if n < 4 else 0, outline=(110, 10, 20, alpha), shade=0.2)
    c.circle(64, 64, r * 0.7, (250, 80, 80, alpha), ow=0, shade=0)
    for k in range(5):   # droplets flying out
        a = math.radians(k * 72 + 10)
        d = r * 1.2
        c.circle(64 + d * math.cos(a), 64 + d * math.sin(a), 5 * (1 - t) + 2, (200, 20, 30, alpha), ow=0, shade=0)
    return c.finish()


# ---------------------------------------------------------------- monsters
MONSTERS = {
    # number: body colour, belly, horn colour, eyes, shape
    1: ((110, 200, 80), (210, 240, 170), (250, 240, 200), 1, "blob"),
    2: ((160, 80, 200), (230, 200, 250), (255, 220, 120), 2, "horned"),
    3: ((250, 130, 40), (255, 220, 150), (120, 60, 30), 2, "dragon"),
    4: ((90, 160, 230), (230, 245, 255), (240, 240, 255), 2, "yeti"),
    5: ((220, 50, 60), (255, 190, 170), (250, 220, 120), 3, "crab"),
    6: ((140, 140, 150), (200, 200, 205), (100, 100, 110), 2, "golem"),
    7: ((70, 50, 110), (170, 140, 220), (250, 200, 40), 2, "king"),
}
MON_W, MON_H = 500, 500


def monster(num, breath=0.0, mouth=0.3, blink=False, flex=0.0, palette=None):
    W, H = MON_W, MON_H
    body, belly, horn, eyes, shape = MONSTERS[num]
    if palette:
        body, belly = palette
    c = Canvas(W, H, ss=2)
    size = 0.78 + 0.03 * num
    k = size * (1 + 0.05 * breath)
    cx, cy = 250, 270
    rx, ry = 170 * k, 160 * k
    # arms behind the body; flex raises them
    arm_up = 40 + 110 * flex
    for sx in (-1, 1):
        sh = (cx + sx * rx * 0.8, cy)
        hand = (cx + sx * (rx + 40), cy + 60 - arm_up)
        c.stroke([sh, hand], darker(body, 0.15), 44 * size, ow=6)
        c.circle(hand[0], hand[1], 30 * size * (1 + 0.3 * flex), darker(body, 0.1), ow=6)
        if shape in ("crab",):
            c.poly([(hand[0] - 30, hand[1] - 20), (hand[0] - 6, hand[1] - 64), (hand[0] + 6, hand[1] - 18)],
                   darker(body, 0.1), ow=5)
    # feet
    for sx in (-1, 1):
        c.ellipse(cx + sx * rx * 0.5, cy + ry * 0.95, 50 * k, 24 * k, darker(body, 0.25), ow=6)
    # body shape
    if shape == "golem":
        c.rect(cx - rx, cy - ry, cx + rx, cy + ry, body, r=60, ow=7)
        for (px, py) in ((-0.5, -0.3), (0.4, 0.4), (-0.2, 0.6), (0.55, -0.5)):
            c.line([(cx + px * rx, cy + py * ry), (cx + px * rx + 30, cy + py * ry + 20)], darker(body, 0.4), 6)
    else:
        c.ellipse(cx, cy, rx, ry, body, ow=7)
    c.ellipse(cx - 10, cy + ry * 0.35, rx * 0.55, ry * 0.5, belly, ow=0, shade=0.15)
    if shape == "yeti":
        for j in range(9):
            a = math.radians(200 + j * 17)
            x, y = cx + rx * math.cos(a), cy + ry * math.sin(a)
            c.poly([(x - 14, y), (x + 18 * math.cos(a), y + 30 * math.sin(a)), (x + 14, y)], body, ow=4, shade=0)
    # horns, spikes, crown
    top = cy - ry
    if shape in ("horned", "dragon", "crab", "yeti"):
        for sx in (-1, 1):
            c.poly([(cx + sx * 60, top + 30), (cx + sx * 130, top - 70), (cx + sx * 100, top + 40)], horn, ow=5)
    if shape == "dragon":
        for j in range(4):
            x = cx + 120 - j * 40
            c.poly([(x - 18, top + 18 + j * 8), (x, top - 24 + j * 8), (x + 18, top + 18 + j * 8)], (250, 220, 60),
                   ow=4, shade=0)
    if shape == "king":
        c.poly([(cx - 90, top + 20), (cx - 100, top - 60), (cx - 50, top - 20), (cx, top - 80), (cx + 50, top - 20),
                (cx + 100, top - 60), (cx + 90, top + 20)], horn, ow=6)
        for x in (cx - 50, cx, cx + 50):
            c.circle(x, top - 4, 10, (220, 40, 60), ow=3, shade=0)
    if shape == "blob":
        c.poly([(cx - 20, top + 10), (cx + 10, top - 50), (cx + 30, top + 14)], horn, ow=5)
    # eyes look left, towards the car
    ey = cy - ry * 0.35
    spots = {1: [cx - 30], 2: [cx - 80, cx + 20], 3: [cx - 100, cx - 20, cx + 60]}[eyes]
    er = {1: 46, 2: 32, 3: 26}[eyes] * size
    for x in spots:
        if blink:
            c.line([(x - er, ey), (x + er, ey)], OUT, 8)
        else:
            c.circle(x, ey, er, (255, 255, 255), ow=6, shade=0.1)
            c.circle(x - er * 0.35, ey + 4, er * 0.5, OUT, ow=0)
            c.circle(x - er * 0.5, ey - er * 0.1, er * 0.15, (255, 255, 255), ow=0, shade=0)
        c.line([(x - er - 6, ey - er - 10), (x + er, ey - er + 6 - 6 * flex)], OUT, 9)   # brows
    # mouth with teeth; open wider to roar
    my = cy + ry * 0.2
    mw = rx * 0.7
    mh = 20 + 70 * mouth
    c.ellipse(cx - 30, my, mw, mh, (120, 20, 40), ow=6, shade=0)
    if mouth > 0.4:
        c.ellipse(cx - 30, my + mh * 0.45, mw * 0.5, mh * 0.35, (230, 90, 110), ow=0, shade=0)
    nt = 5
    for j in range(nt):
        x = cx - 30 - mw * 0.8 + j * (mw * 1.6 / (nt - 1))
        c.poly([(x - 12, my - mh * 0.85), (x + 12, my - mh * 0.85), (x, my - mh * 0.85 + 26)], (255, 255, 245),
               ow=3, shade=0)
    if shape == "golem":
        for (px, py) in ((0.1, -0.7), (-0.6, 0.2)):
            c.circle(cx + px * rx, cy + py * ry, 16, lighter(body, 0.2), ow=4, shade=0)
    return c.finish()


def monster_frame(num, n):
    if num in (1, 2, 3, 4):
        return monster(num, breath=(n - 1) / 2.0, mouth=0.25 + 0.25 * (n - 1))
    if num == 6:
        t = (1 - math.cos(2 * math.pi * (n - 1) / 9)) / 2
        return monster(num, breath=t, mouth=0.2 + 0.6 * t)
    if num == 7:
        t = (n - 1) / 3.0
        return monster(num, breath=t * 0.6, mouth=0.2 + 0.7 * t, flex=t)
    raise ValueError(num)


def monster5(variant, n):
    """Monster 5: frame 1 idles, 2 blinks, 3 roars; set B is the golden variant."""
    pal = None if variant == "A" else ((240, 170, 40), (255, 240, 190))
    if n == 1:
        return monster(5, breath=0.3, mouth=0.3, palette=pal)
    if n == 2:
        return monster(5, breath=0.5, mouth=0.2, blink=True, palette=pal)
    return monster(5, breath=1.0, mouth=1.0, flex=0.6, palette=pal)


FIREBALL_COLS = {1: (120, 230, 60), 2: (190, 90, 250), 3: (255, 140, 30), 4: (80, 190, 255),
                 5: (250, 60, 120), 6: (160, 150, 140), 7: (120, 60, 200)}


def fireball_mons(num):
    W = H = 110
    c = Canvas(W, H)
    col = FIREBALL_COLS[num]
    for j in range(8):   # flame tongues
        a = math.radians(j * 45)
        c.poly([(55 + 26 * math.cos(a + 0.4), 55 + 26 * math.sin(a + 0.4)),
                (55 + 50 * math.cos(a), 55 + 50 * math.sin(a)),
                (55 + 26 * math.cos(a - 0.4), 55 + 26 * math.sin(a - 0.4))], col, ow=3, shade=0.2)
    c.circle(55, 55, 32, col, ow=4)
    c.circle(55, 55, 20, lighter(col, 0.5), ow=0, shade=0)
    c.circle(48, 48, 8, (255, 255, 255), ow=0, shade=0)
    return c.finish()


def fireball_texture():
    im = glow(64, 64, (255, 240, 200), falloff=1.6)
    return im


def drop():
    c = Canvas(16, 32)
    c.poly([(8, 1), (14, 20), (8, 30), (2, 20)], (120, 180, 255), ow=1.5, outline=(40, 80, 160), shade=0.3)
    c.ellipse(8, 21, 5.5, 8, (120, 180, 255), ow=0, shade=0.3)
    c.circle(6, 18, 2, (240, 250, 255), ow=0, shade=0)
    return c.finish()


def skull():
    c = Canvas(64, 64)
    c.ellipse(32, 28, 24, 22, (250, 250, 240), ow=3)
    c.rect(20, 38, 44, 56, (250, 250, 240), r=5, ow=3)
    for x in (23, 41):
        c.circle(x, 30, 7, OUT, ow=0)
    c.poly([(32, 38), (28, 45), (36, 45)], OUT, ow=0, shade=0)
    for x in (26, 32, 38):
        c.line([(x, 48), (x, 56)], OUT, 2)
    return c.finish()


def assets():
    a = {}
    for f in range(1, 5):
        a["bird%d.png" % f] = (150, 110, bird, (f - 1,))
    for f in range(1, 4):
        a["witch%d.png" % f] = (220, 180, witch, (f - 1,))
        a["missile%d.png" % f] = (200, 80, missile, (f - 1,))
    a["buzzer.png"] = (72, 66, buzzer, (0.6,))
    for kind, (frames, w, h, *_rest) in GROUND.items():
        for n in range(1, frames + 1):
            a["%s%d.png" % (kind, n)] = (w, h, ground_frame, (kind, n))
    for n in (1, 2, 3):
        a["ground_monster%d.png" % n] = (200, 214, ground_monster, (n,))
    for n in range(1, 5):
        a["shot%d.png" % n] = (110, 110, shot, (n,))
    for n in range(7):
        a["poof_cloud%d.png" % n] = (128, 128, poof_cloud, (n,))
    for num in (1, 2, 3, 4):
        for n in (1, 2, 3):
            a["mons%d%d.png" % (num, n)] = (MON_W, MON_H, monster_frame, (num, n))
    for n in (1, 2, 3):
        a["mons5%d.png" % n] = (MON_W, MON_H, monster5, ("A", n))
        a["mons51%d.png" % n] = (MON_W, MON_H, monster5, ("B", n))
    for n in range(1, 10):
        a["mons6%d.png" % n] = (MON_W, MON_H, monster_frame, (6, n))
    for n in range(1, 5):
        a["mons7%d.png" % n] = (MON_W, MON_H, monster_frame, (7, n))
    for num in range(1, 8):
        a["fireball_mons%d.png" % num] = (110, 110, fireball_mons, (num,))
    a["fireball.png"] = (64, 64, fireball_texture, ())
    a["drop.png"] = (16, 32, drop, ())
    a["skull.png"] = (64, 64, skull, ())
    return a
