# The story comic: two captions, eight full-screen panel layers and seven speech
# bubbles. Each panel picture is 2048x1536 and paints only its own cell of the
# page (the rest transparent), so the panels build up a comic page as they arrive.
from PIL import Image
from gfx import Canvas, OUT, gradient
import art_car
import art_enemies
import art_ui

PW, PH = 2048, 1536
# cells in top-left coordinates: x0, y0, x1, y1
CELLS = {
    1: (0, 0, 1024, 1195), 2: (1024, 0, 2048, 1195),                                # first page
    3: (0, 0, 1024, 605), 4: (1024, 0, 2048, 605), 5: (0, 605, 1024, 1195),          # second page
    7: (1024, 605, 1536, 1195), 6: (1536, 605, 2048, 1195), 8: (0, 1195, 2048, 1536),
}
GUTTER = 16


def _car(scale=1.0, flash=False):
    car = art_car.car_body(1)
    for wx in (60, 295):
        car.alpha_composite(art_car.wheel(), (wx - 60, 260 - 60 - 60))
    big = Image.new("RGBA", (600, 300))
    big.alpha_composite(car, (0, 40))
    big.alpha_composite(art_car.gun(1, False), (307 - 190, 40 + 260 - 192 - 50))
    if flash:
        big.alpha_composite(art_car.gun(1, True), (307 - 190, 40 + 260 - 192 - 50))
    big.alpha_composite(art_car.rocket(1), (137 - 95, 40 + 260 - 110 - 35))
    return big.resize((int(600 * scale), int(300 * scale)), Image.LANCZOS)


def _paste(c, im, x, y, scale=1.0, mirror=False):
    if scale != 1.0:
        im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
    if mirror:
        im = im.transpose(Image.FLIP_LEFT_RIGHT)
    c.paste(im, x - im.width / 2, y - im.height / 2)


def _caption(c, x, y, w, text, size=44):
    c.rect(x, y, x + w, y + size * 2.6, (255, 240, 160), r=12, ow=6, shade=0)
    c.text(x + w / 2, y + size * 1.3, text, size, "comic", fill=OUT, ow=0)


def panel(n):
    x0, y0, x1, y1 = CELLS[n]
    w, h = x1 - x0, y1 - y0
    c = Canvas(w, h, bg=(0, 0, 0, 255), ss=2)
    g = GUTTER
    iw, ih = w - 2 * g, h - 2 * g
    sky = {1: ((110, 200, 255), (220, 245, 255)), 2: ((120, 60, 160), (200, 120, 200)),
           3: ((60, 40, 90), (180, 90, 120)), 4: ((250, 140, 60), (255, 220, 120)),
           5: ((30, 30, 80), (90, 70, 150)), 6: ((140, 210, 255), (230, 250, 255)),
           7: ((100, 190, 250), (200, 235, 255)), 8: ((90, 190, 255), (210, 240, 255))}[n]
    c.paste(gradient(iw, ih, *sky).convert("RGBA"), g, g)
    if n == 1:   # Kobi and the car at home
        c.circle(g + 330, g + 120, 70, (255, 220, 50), ow=6)  # clear of the skip button
        _paste(c, art_ui.cloud(300, 150, 1), 650, 120)
        c.rect(g, g + 480, g + iw, g + 560, (110, 200, 80), r=0, ow=5, shade=0)
        _paste(c, _car(1.05), 520, 420)
        _caption(c, g + 20, g + 20 + 200, 420, "Kobi and his\narmed car", 40)
    elif n == 2:  # the king on his throne
        c.rect(300, 90, 720, 590, (250, 190, 40), r=40, ow=8)
        c.rect(340, 130, 680, 560, (200, 40, 70), r=30, ow=6)
        _paste(c, art_ui.king(), 510, 330, 1.05)
        for k in range(6):
            art_ui.coin(c, 120 + k * 30, 520 - (k % 2) * 24, 30)
        _caption(c, g + 560, g + 20, 400, "The greedy King", 40)
    elif n == 3:  # the king calls his army from the castle
        c.rect(80, 250, 620, 560, (70, 60, 90), r=0, ow=7, shade=0.1)
        for k in range(5):
            c.rect(80 + k * 120, 210, 140 + k * 120, 260, (70, 60, 90), r=0, ow=6, shade=0)
        for k in range(3):
            c.rect(150 + k * 160, 340, 200 + k * 160, 420, (255, 220, 80), r=20, ow=5, shade=0)
        _paste(c, art_ui.king(190, 230), 800, 420)
        # The skip button covers the page's top left corner, so the caption starts clear of it.
        _caption(c, 200, g + 20, 800, "\"Monsters! Witches! Soldiers! Stop that car!\"", 34)
    elif n == 4:  # a monster roars
        _paste(c, art_enemies.monster_frame(2, 3), 520, 340, 1.05)
        c.text(760, 110, "ROAAR!", 96, "fat", fill=(255, 80, 60), ow=9)
    elif n == 5:  # witches on their brooms
        c.circle(820, 150, 80, (255, 250, 200), ow=6)
        for k, (x, y) in enumerate(((300, 200), (600, 330), (250, 430))):
            _paste(c, art_enemies.witch(k % 3), x, y, 1.3)
        c.text(640, 500, "Hee hee hee!", 70, "fat", fill=(190, 120, 255), ow=7)
    elif n == 7:  # birds and missiles fill the sky
        for k, (x, y) in enumerate(((130, 120), (320, 220), (180, 320))):
            _paste(c, art_enemies.bird(k % 4), x, y, 1.1)
        _paste(c, art_enemies.missile(1), 300, 460, 1.2)
        _paste(c, art_enemies.buzzer(), 420, 100, 0.9)
    elif n == 6:  # ground troops march in
        c.rect(g, 440, g + iw, g + ih, (150, 110, 70), r=0, ow=5, shade=0)
        for k, (kind, x) in enumerate((("army", 130), ("sord", 260), ("run", 380))):
            _paste(c, art_enemies.ground_frame(kind, 3 + k * 4), x, 370, 2.0 if kind != "sord" else 2.4)
    elif n == 8:  # off they go
        road = art_ui.road().resize((iw, 200), Image.LANCZOS)
        c.paste(road.convert("RGBA"), g, g + ih - 200)
        _paste(c, _car(0.8, flash=True), 420, 180)
        _paste(c, art_enemies.bird(0), 1250, 90, 1.0)
        c.text(1420, 150, "GO, KOBI, GO!", 120, "fat", fill=(255, 210, 40), ow=10)
    cell = c.finish()
    page = Image.new("RGBA", (PW, PH))
    # frame around the picture area
    framed = Canvas(w, h, ss=1)
    framed.img = cell
    import PIL.ImageDraw as ImageDraw
    # Outlines drawn along the picture's edge spill into the gutter; paint it black again first.
    ImageDraw.Draw(cell).rectangle([0, 0, w - 1, h - 1], outline=(0, 0, 0, 255), width=g)
    ImageDraw.Draw(cell).rectangle([g, g, w - g, h - g], outline=(255, 255, 255, 255), width=6)
    page.paste(cell, (x0, y0))
    return page


BUBBLES = {
    1: ("HA HA HA!\nEvery road in this land\nis MINE now!", "king"),
    2: ("Not so fast, King!\nMy car and I will\nstop you!", "kobi"),
    3: ("You? My monsters\nwill crush your\nlittle car!", "king"),
    4: ("My gun, my cannon and\nmy rockets are ready.\nBring them on!", "kobi"),
    5: ("My witches and my\nbirds will rain fire\nfrom the sky!", "king"),
    6: ("Then I'll shoot them\nall down and drive\non and on!", "kobi"),
    7: ("Try it, Kobi...\nif you dare!\nMWAHAHA!", "king"),
}


def speech(n):
    text, who = BUBBLES[n]
    W, H = 700, 400
    c = Canvas(W, H, ss=2)
    tail = (600, 16) if who == "king" else (100, 16)
    art_ui.bubble(c, 20, 50, 680, 385, tail)
    col = (150, 30, 60) if who == "king" else (30, 80, 170)
    c.text(350, 222, text, 50, "comic", fill=col, ow=0, spacing=6)
    return c.finish()


def caption(which):
    if which == "text2":
        W, H = 1500, 800
        c = Canvas(W, H, bg=(0, 0, 0, 255), ss=2)
        c.rect(40, 40, W - 40, H - 40, (255, 240, 190), r=50, ow=10)
        c.text(W / 2, 150, "Once upon a time...", 90, "fat", fill=(200, 60, 40), ow=5)
        c.text(W / 2, 440, "In a sunny little land lived Kobi\nand his brave armed car.\n"
                           "But the greedy King wanted every road\nfor himself, and every coin too!",
               56, "comic", fill=(60, 40, 60), ow=0, spacing=14)
        c.star(140, 700, 36, (255, 200, 40), ow=5)
        c.star(W - 140, 700, 36, (255, 200, 40), ow=5)
    else:
        W, H = 700, 260
        c = Canvas(W, H, bg=(0, 0, 0, 255), ss=3)
        c.text(W / 2, 90, "Drive as far as you can!", 50, "fat", fill=(255, 210, 40), ow=4)
        c.text(W / 2, 180, "Good luck, Kobi!", 44, "comic", fill=(255, 255, 255), ow=0)
    return c.finish().convert("RGB")


def assets():
    a = {}
    for n in range(1, 9):
        a["comic%d.png" % n] = (PW, PH, panel, (n,))
    for n in range(1, 8):
        a["t%d.png" % n] = (700, 400, speech, (n,))
    a["text2.jpg"] = (1500, 800, caption, ("text2",))
    a["text1.jpg"] = (700, 260, caption, ("text1",))
    return a
