# The host panels' pictures (leaderboard, name box, confirm box, notices): the framed card,
# glossy buttons, tabs, keys, rows, medals. Most are stretched by the hosts as nine-slices, so
# each keeps its rounded corners in a margin and is plain in the middle; the margins are
# the insets host/overlay_parts.cpp names for each picture.
from gfx import Canvas, OUT, lighter, darker
from art_ui import GOLD, coin

CARD = (255, 246, 225)
ORANGE = (250, 150, 40)
GREEN = (70, 190, 80)
RED = (230, 60, 60)
TAB = (110, 90, 200)


def panel():
    """The card: cream with the game's dark outline and a soft inner rim (insets 64)."""
    c = Canvas(240, 240, ss=3)
    c.rect(8, 8, 232, 232, CARD, r=52, ow=9, shade=0.08)
    c.rect(26, 26, 214, 214, lighter(CARD, 0.5), r=36, ow=0, shade=0)
    c.rect(30, 30, 210, 210, CARD, r=32, ow=0, shade=0)
    return c.finish()


def glossy(col, w=240, h=100):
    """A pill button with its drop edge and highlight, like the main page's (insets 50)."""
    c = Canvas(w, h, ss=3)
    r = (h - 20) / 2
    c.rect(6, 12, w - 6, h - 4, darker(col, 0.45), r=r, ow=6)
    c.rect(6, 4, w - 6, h - 12, col, r=r, ow=6, shade=0.35)
    c.rect(6 + r * 0.7, 12, w - 6 - r * 0.7, 4 + (h - 16) * 0.34, lighter(col, 0.45), r=(h - 16) * 0.12, ow=0,
           shade=0)
    return c.finish()


def tab(on):
    """A tab: muted when not chosen; the chosen one gold, with a bright rim (insets 50)."""
    if not on:
        return glossy(TAB)
    c = Canvas(240, 100, ss=3)
    r = 40
    c.rect(2, 10, 238, 98, darker(GOLD, 0.45), r=r + 4, ow=6)
    c.rect(2, 2, 238, 90, (255, 255, 255), r=r + 4, ow=6, shade=0)
    c.rect(9, 9, 231, 83, GOLD, r=r - 2, ow=4, shade=0.3)
    c.rect(32, 14, 208, 36, lighter(GOLD, 0.55), r=8, ow=0, shade=0)
    return c.finish()


def key(on):
    """A key cap: light, with a darker base (insets 36); a held shift is yellow."""
    col = (255, 225, 90) if on else (244, 240, 232)
    c = Canvas(120, 120, ss=3)
    c.rect(5, 10, 115, 115, darker(col, 0.35), r=24, ow=5)
    c.rect(5, 5, 115, 106, col, r=24, ow=5, shade=0.18)
    c.rect(22, 12, 98, 30, lighter(col, 0.6), r=8, ow=0, shade=0)
    return c.finish()


def row(mine):
    """A board row (insets 28): a soft stripe, gold-rimmed for the player's own."""
    col = (255, 226, 140) if mine else (246, 232, 204)
    c = Canvas(200, 64, ss=3)
    c.rect(3, 3, 197, 61, col, r=22, ow=5 if mine else 3, outline=(200, 110, 20) if mine else (200, 180, 150),
           shade=0.06)
    return c.finish()


def field():
    """The name box's text field: white with the outline (insets 30)."""
    c = Canvas(200, 80, ss=3)
    c.rect(5, 5, 195, 75, (255, 255, 255), r=24, ow=6, shade=0)
    c.rect(14, 12, 186, 22, (232, 232, 240), r=5, ow=0, shade=0)
    return c.finish()


def notice():
    """A notice's dark pill (insets 40)."""
    c = Canvas(160, 80, ss=3)
    c.rect(4, 4, 156, 76, (40, 30, 52, 235), r=30, ow=5, outline=(255, 210, 90), shade=0)
    return c.finish()


def ribbon():
    """The title ribbon behind a panel's name (insets 50)."""
    return glossy((250, 120, 40))


def medal(place):
    """A medal for the first three: the rank is written on it by the host."""
    col = {1: GOLD, 2: (205, 210, 222), 3: (215, 140, 75)}[place]
    c = Canvas(96, 96, ss=3)
    c.poly([(30, 52), (18, 92), (34, 84), (44, 94), (48, 60)], (60, 140, 250), ow=4, shade=0)
    c.poly([(66, 52), (78, 92), (62, 84), (52, 94), (48, 60)], (230, 60, 60), ow=4, shade=0)
    c.circle(48, 40, 34, col, ow=5, shade=0.3)
    c.circle(48, 40, 25, lighter(col, 0.35), ow=0, shade=0.1)
    return c.finish()


def verified():
    """A green round tick."""
    c = Canvas(64, 64, ss=3)
    c.circle(32, 32, 27, GREEN, ow=5, shade=0.3)
    c.stroke([(19, 33), (28, 43), (46, 22)], (255, 255, 255), 7, ow=3)
    return c.finish()


def trophy():
    """What an empty board shows: a cup waiting for its first run."""
    c = Canvas(200, 200, ss=3)
    c.rect(60, 160, 140, 188, (120, 70, 40), r=8, ow=6)
    c.rect(86, 128, 114, 164, GOLD, r=4, ow=6, shade=0.2)
    c.arc(50, 70, 30, 34, 90, 270, OUT, 16)
    c.arc(150, 70, 30, 34, -90, 90, OUT, 16)
    c.arc(50, 70, 30, 34, 90, 270, GOLD, 9)
    c.arc(150, 70, 30, 34, -90, 90, GOLD, 9)
    c.poly([(48, 24), (152, 24), (140, 92), (100, 136), (60, 92)], GOLD, ow=7, shade=0.3)
    c.star(100, 66, 26, (255, 250, 200), ow=4)
    coin(c, 160, 170, 20)
    return c.finish()


def assets():
    a = {
        "board_panel.png": (240, 240, panel, ()),
        "board_ribbon.png": (240, 100, ribbon, ()),
        "board_button.png": (240, 100, glossy, (ORANGE,)),
        "board_button_green.png": (240, 100, glossy, (GREEN,)),
        "board_button_red.png": (240, 100, glossy, (RED,)),
        "board_tab.png": (240, 100, tab, (False,)),
        "board_tab_on.png": (240, 100, tab, (True,)),
        "board_key.png": (120, 120, key, (False,)),
        "board_key_on.png": (120, 120, key, (True,)),
        "board_row.png": (200, 64, row, (False,)),
        "board_row_mine.png": (200, 64, row, (True,)),
        "board_field.png": (200, 80, field, ()),
        "board_notice.png": (160, 80, notice, ()),
        "board_verified.png": (64, 64, verified, ()),
        "board_trophy.png": (200, 200, trophy, ()),
    }
    for place in (1, 2, 3):
        a["board_medal%d.png" % place] = (96, 96, medal, (place,))
    return a
