# The application icon in the sizes desktops and browsers ask for: Kobi's car on the road
# under the sky, on a rounded square, drawn once large and scaled down.
from PIL import Image
from gfx import Canvas, lighter
import art_car

SIZES = (16, 24, 32, 48, 64, 128, 180, 192, 256, 512)
SKY = (126, 204, 250)
GRASS = (96, 186, 72)
ROAD = (70, 70, 78)
LINE = (240, 210, 60)

_ART = 512
_cache = {}


def _car():
    """The car as the main page shows it: body, gun, cannon and wheels (top-left coordinates)."""
    body = art_car.car_body(1)
    pad_x, pad_y = 40, 90
    car = Image.new("RGBA", (body.width + 2 * pad_x + 150, body.height + pad_y + 20), (0, 0, 0, 0))

    def put(im, cx, cy):
        car.alpha_composite(im, (int(pad_x + cx - im.width / 2), int(pad_y + cy - im.height / 2)))

    put(art_car.cannon(1, False).rotate(65, resample=Image.BICUBIC, expand=True), 101, 67)
    put(art_car.gun(1, False), 307, 68)
    car.alpha_composite(body, (pad_x, pad_y))
    for x in (60, 295):
        put(art_car.wheel(), x, 200)
    return car.crop(car.getbbox())


def _large():
    if "art" in _cache:
        return _cache["art"]
    c = Canvas(_ART, _ART)
    c.rect(8, 8, _ART - 8, _ART - 8, SKY, r=96, ow=8, shade=0.2)
    c.rect(14, 330, _ART - 14, 350, GRASS, ow=0, shade=0)
    c.rect(14, 350, _ART - 14, 430, ROAD, r=0, ow=0, shade=0)
    for x in (40, 170, 300, 430):
        c.rect(x, 384, x + 50, 394, LINE, ow=0, shade=0)
    c.rect(14, 430, _ART - 14, _ART - 14, lighter(ROAD, 0.1), r=80, ow=0, shade=0)
    img = c.finish()
    car = _car()
    scale = _ART * 0.86 / car.width
    car = car.resize((int(car.width * scale), int(car.height * scale)), Image.LANCZOS)
    img.alpha_composite(car, ((_ART - car.width) // 2, 440 - car.height))
    # Round the corners of the whole square: the road and the grass stop at its edge.
    mask = Canvas(_ART, _ART)
    mask.rect(8, 8, _ART - 8, _ART - 8, (255, 255, 255), r=96, ow=0, shade=0)
    alpha = mask.finish().getchannel("A")
    img.putalpha(Image.composite(img.getchannel("A"), Image.new("L", img.size, 0), alpha))
    _cache["art"] = img
    return img


def icon(size):
    return _large().resize((size, size), Image.LANCZOS)


def assets():
    return {"kobi_icon_%d.png" % s: (s, s, icon, (s,)) for s in SIZES}
