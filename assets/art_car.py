# The player's car: body frames per upgrade level, guns, cannons, rockets,
# bullets, cannon ball, wheel and wreck parts.
import math
from gfx import Canvas, OUT, lighter, darker

CAR_W, CAR_H = 400, 260

# Body colour schemes per upgrade level: hull, trim, accent.
CAR_LOOKS = {
    1: ((228, 58, 52), (250, 210, 60), (70, 70, 80)),
    2: ((52, 118, 214), (200, 210, 225), (60, 64, 80)),
    3: ((250, 190, 30), (40, 40, 48), (210, 40, 40)),
}


def _kobi(c, x, y):
    """Kobi's head in the car window (top-left coords)."""
    c.circle(x, y, 25, (255, 214, 170), ow=4)
    c.ellipse(x - 2, y - 20, 28, 12, (40, 140, 230), ow=4, shade=0.2)  # cap
    c.rect(x - 2, y - 22, x + 34, y - 14, (40, 140, 230), r=4, ow=3, shade=0)  # cap peak
    c.circle(x + 9, y - 2, 4, (30, 30, 40), ow=0)
    c.circle(x + 19, y - 2, 4, (30, 30, 40), ow=0)
    c.arc(x + 12, y + 6, 10, 7, 10, 170, OUT, 3)


def car_body(level, frame=0):
    W, H = CAR_W, CAR_H
    hull, trim, dark = CAR_LOOKS[level]
    c = Canvas(W, H)
    Y = lambda y: H - y   # parts are placed in bottom-left coordinates
    # cannon mount at the rear, turret ring at the front of the roof
    c.rect(78, Y(196), 124, Y(140), dark, r=8, ow=5)
    # cabin with a window
    c.poly([(150, Y(150)), (168, Y(222)), (290, Y(222)), (318, Y(150))], lighter(hull, 0.15), ow=6)
    c.poly([(176, Y(160)), (188, Y(210)), (272, Y(210)), (292, Y(160))], (170, 225, 250), ow=4, shade=0.15)
    _kobi(c, 226, Y(182))
    c.rect(290, Y(196), 326, Y(170), dark, r=8, ow=5)  # turret ring under the gun
    # hull
    hull_pts = [(8, Y(70)), (12, Y(140)), (40, Y(158)), (330, Y(158)), (372, Y(132)), (394, Y(100)), (392, Y(64)),
                (360, Y(44)), (40, Y(44))]
    c.poly(hull_pts, hull, ow=6)
    # trim stripe and details
    c.rect(20, Y(118), 380, Y(104), trim, r=6, ow=3, shade=0.1)
    c.rect(370, Y(98), 396, Y(82), (255, 245, 170), r=4, ow=3, shade=0)  # headlight
    c.rect(4, Y(96), 18, Y(80), (240, 70, 60), r=3, ow=3, shade=0)       # tail light
    c.rect(2, Y(64), 30, Y(50), dark, r=4, ow=3)                         # exhaust pipe
    # wheel arches
    for wx in (60, 295):
        c.pieslice(wx, Y(60), 66, 180, 360, OUT)
        c.pieslice(wx, Y(60), 60, 180, 360, (40, 36, 48))
    if level >= 2:
        # armour plates with rivets
        for x0 in (130, 200, 270):
            c.rect(x0 - 30, Y(150), x0 + 30, Y(124), lighter(hull, 0.25), r=4, ow=3)
            for rx in (x0 - 22, x0 + 22):
                c.circle(rx, Y(137), 3, trim, ow=2, shade=0)
        # front spikes
        for k in range(3):
            yy = 70 + k * 22
            c.poly([(390, Y(yy)), (398, Y(yy + 6)), (390, Y(yy + 12))], (220, 220, 230), ow=3, shade=0)
    if level >= 3:
        # flame decals and a siren light whose colour cycles with the frame
        for k in range(3):
            x0 = 40 + k * 50
            c.poly([(x0, Y(96)), (x0 + 40, Y(86)), (x0 + 70, Y(72)), (x0 + 36, Y(70)), (x0 + 10, Y(60))],
                   (230, 70, 30), ow=3, shade=0.2)
        siren = [(255, 60, 50), (255, 220, 40), (60, 160, 255)][frame % 3]
        c.rect(214, Y(236), 244, Y(222), siren, r=6, ow=4, shade=0.1)
        c.ellipse(229, Y(236), 22, 8, lighter(siren, 0.5) + (0,), ow=0, shade=0)
    return c.finish()


def gun(level, flash):
    """Turret gun, pivot at the picture centre, barrel pointing right."""
    W, H = 380, 100
    c = Canvas(W, H)
    cx, cy = 190, 50
    if flash:
        reach = 330 + level * 6
        for k, col in enumerate([(255, 120, 20), (255, 200, 40), (255, 250, 200)]):
            r = 30 - k * 9
            c.star(reach + 10, cy, r + 12, col, points=8, inner=0.5, ow=0 if k else 3)
        return c.finish()
    cols = {1: (150, 156, 170), 2: (70, 130, 70), 3: (200, 80, 40), 4: (240, 190, 40)}
    col = cols[level]
    barrels = {1: [0], 2: [-10, 10], 3: [-16, 0, 16], 4: [-15, -5, 5, 15]}[level]
    length = {1: 130, 2: 140, 3: 150, 4: 160}[level]
    thick = {1: 16, 2: 13, 3: 12, 4: 9}[level]
    for dy in barrels:
        c.rect(cx, cy + dy - thick / 2, cx + length, cy + dy + thick / 2, col, r=4, ow=4)
    c.rect(cx + length - 14, cy + min(barrels) - thick / 2 - 4, cx + length + 4, cy + max(barrels) + thick / 2 + 4,
           darker(col, 0.2), r=4, ow=4)
    if level == 4:
        c.rect(cx + 40, cy - 24, cx + 60, cy + 24, (200, 60, 40), r=4, ow=4)
    c.circle(cx, cy, 30 + level * 2, darker(col, 0.1), ow=5)
    c.circle(cx - 8, cy - 8, 8, lighter(col, 0.5), ow=0, shade=0)
    return c.finish()


def cannon(level, flash):
    """Cannon barrel, pivot at the picture centre, muzzle pointing right."""
    W, H = 300, 120
    c = Canvas(W, H)
    cx, cy = 150, 60
    if flash:
        for k, col in enumerate([(255, 100, 20), (255, 190, 40), (255, 250, 210)]):
            c.star(268, cy, 30 - k * 9, col, points=9, inner=0.55, ow=0 if k else 3)
        c.circle(240, cy - 30, 12, (200, 200, 200, 200), ow=0)
        return c.finish()
    col = {1: (90, 90, 104), 2: (196, 132, 60), 3: (40, 40, 48)}[level]
    thick = {1: 32, 2: 38, 3: 46}[level]
    c.poly([(cx, cy - thick / 2), (cx + 96, cy - thick / 2 - 4), (cx + 96, cy + thick / 2 + 4), (cx, cy + thick / 2)],
           col, ow=5)
    c.rect(cx + 88, cy - thick / 2 - 8, cx + 108, cy + thick / 2 + 8, darker(col, 0.15), r=5, ow=5)
    if level >= 2:
        for x in (cx + 30, cx + 60):
            c.rect(x, cy - thick / 2 - 4, x + 10, cy + thick / 2 + 4, (240, 200, 70), r=3, ow=3, shade=0)
    if level == 3:
        c.rect(cx + 20, cy - 6, cx + 80, cy + 6, (220, 40, 40), r=3, ow=0, shade=0)
    c.circle(cx, cy, 30 + level * 3, darker(col, 0.1), ow=5)
    c.circle(cx - 9, cy - 9, 9, lighter(col, 0.5), ow=0, shade=0)
    return c.finish()


def rocket(level):
    """Rocket pointing right; the same picture sits on the car and flies."""
    W, H = 190, 70
    c = Canvas(W, H)
    body = {1: (236, 236, 240), 2: (250, 150, 40), 3: (60, 60, 70)}[level]
    fin = {1: (220, 50, 50), 2: (230, 40, 40), 3: (120, 230, 255)}[level]
    nose = {1: (220, 50, 50), 2: (255, 230, 60), 3: (255, 70, 70)}[level]
    c.poly([(20, 14), (46, 22), (46, 48), (20, 56)], fin, ow=4)
    c.rect(30, 22, 140, 48, body, r=10, ow=4)
    c.poly([(136, 22), (180, 35), (136, 48)], nose, ow=4)
    c.rect(60, 22, 70, 48, fin, r=2, ow=0, shade=0)
    if level >= 2:
        c.rect(96, 22, 104, 48, fin, r=2, ow=0, shade=0)
        c.poly([(70, 22), (100, 22), (84, 8)], fin, ow=3)
        c.poly([(70, 48), (100, 48), (84, 62)], fin, ow=3)
    if level == 3:
        c.circle(118, 35, 7, (120, 230, 255), ow=3, shade=0)
    return c.finish()


def bullet(level):
    W, H = [(44, 22), (50, 24), (58, 28), (68, 32)][level]
    c = Canvas(W, H)
    col = [(255, 220, 60), (255, 150, 40), (80, 200, 255), (255, 60, 90)][level]
    c.ellipse(W / 2 - 4, H / 2, W / 2 - 8, H / 2 - 5, lighter(col, 0.5), ow=0, shade=0)
    c.ellipse(W / 2 + 2, H / 2, W / 2 - 8, H / 2 - 6, col, ow=3, shade=0.3)
    c.ellipse(W / 2 + 6, H / 2 - 2, W / 6, H / 8, (255, 255, 255), ow=0, shade=0)
    return c.finish()


def cannon_ball():
    c = Canvas(70, 70)
    c.circle(35, 37, 28, (50, 50, 60), ow=4)
    c.circle(26, 28, 8, (150, 150, 170), ow=0, shade=0)
    c.star(54, 12, 10, (255, 200, 40), points=6, ow=2)
    return c.finish()


def wheel():
    c = Canvas(120, 120)
    c.circle(60, 60, 55, (44, 42, 50), ow=4, shade=0.15)
    c.circle(60, 60, 34, (200, 204, 214), ow=4)
    for k in range(5):
        a = math.radians(k * 72 - 90)
        c.stroke([(60, 60), (60 + 28 * math.cos(a), 60 + 28 * math.sin(a))], (120, 124, 136), 7, ow=2)
    c.circle(60, 60, 10, (250, 200, 50), ow=3)
    # tread marks make the spin readable
    for k in range(12):
        a = math.radians(k * 30)
        c.line([(60 + 47 * math.cos(a), 60 + 47 * math.sin(a)), (60 + 54 * math.cos(a), 60 + 54 * math.sin(a))],
               (90, 88, 100), 4)
    return c.finish()


def wreck_part(n):
    hull = CAR_LOOKS[1][0]
    burnt = darker(hull, 0.35)
    c = Canvas(220, 160)
    if n == 1:     # rear of the hull with the exhaust
        c.poly([(10, 40), (150, 30), (170, 70), (130, 120), (20, 130)], burnt, ow=6)
        c.rect(2, 96, 30, 110, (70, 70, 80), r=4, ow=3)
    elif n == 2:   # cabin roof with the broken window
        c.poly([(30, 120), (50, 30), (180, 30), (200, 120), (120, 100)], lighter(burnt, 0.1), ow=6)
        c.poly([(60, 110), (70, 45), (160, 45), (150, 90)], (140, 190, 210), ow=4, shade=0.1)
        c.line([(80, 50), (110, 80), (100, 100)], OUT, 4)
        c.line([(130, 50), (120, 75), (150, 85)], OUT, 4)
    else:          # bonnet with the headlight
        c.poly([(20, 60), (150, 40), (210, 80), (190, 130), (40, 120)], burnt, ow=6)
        c.rect(184, 86, 210, 104, (255, 240, 170), r=4, ow=3, shade=0)
    for k in range(4):   # soot smudges
        c.circle(50 + k * 35, 80 + (k % 2) * 16, 10, (40, 30, 30, 150), ow=0, shade=0)
    return c.finish()


def assets():
    a = {}
    a["car_body.png"] = (CAR_W, CAR_H, car_body, (1,))
    a["car_body2.png"] = (CAR_W, CAR_H, car_body, (2,))
    for f in (1, 2, 3):
        a["car_body3%d.png" % f] = (CAR_W, CAR_H, car_body, (3, f - 1))
    for lvl, names in ((1, ("gun1", "gun2")), (2, ("gun21", "gun22")), (3, ("gun31", "gun32")),
                       (4, ("gun41", "gun42"))):
        a[names[0] + ".png"] = (380, 100, gun, (lvl, False))
        a[names[1] + ".png"] = (380, 100, gun, (lvl, True))
    for lvl, names in ((1, ("cannon1", "cannon2")), (2, ("cannon21", "cannon22")), (3, ("cannon31", "cannon32"))):
        a[names[0] + ".png"] = (300, 120, cannon, (lvl, False))
        a[names[1] + ".png"] = (300, 120, cannon, (lvl, True))
    for lvl in (1, 2, 3):
        a["rocket%d.png" % lvl] = (190, 70, rocket, (lvl,))
    for lvl in range(4):
        w, h = [(44, 22), (50, 24), (58, 28), (68, 32)][lvl]
        a["bullet%d.png" % lvl] = (w, h, bullet, (lvl,))
    a["canon_ball.png"] = (70, 70, cannon_ball, ())
    a["wheel.png"] = (120, 120, wheel, ())
    for n in (1, 2, 3):
        a["car_body_part%d.png" % n] = (220, 160, wreck_part, (n,))
    return a
