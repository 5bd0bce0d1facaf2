# The two fonts the game loads, copied from Debian font packages under the
# names the game asks for, each with its licence file beside it.
import os
import shutil

# game name -> (installed font file, its package's copyright file, licence copy name)
FONT_SOURCES = {
    "SketchBlock.ttf": ("/usr/share/fonts/truetype/cabinsketch/CabinSketch-Bold.ttf",
                        "/usr/share/doc/fonts-cabinsketch/copyright",
                        "fonts-LICENSE-SketchBlock-CabinSketch.txt"),
    "TheThreeStoogesFont-1.ttf": ("/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf",
                                  "/usr/share/doc/fonts-leckerli-one/copyright",
                                  "fonts-LICENSE-TheThreeStoogesFont-LeckerliOne.txt"),
}
FONTS = sorted(FONT_SOURCES)


def install(out):
    for name, (src, lic, lic_name) in FONT_SOURCES.items():
        if not os.path.exists(src):
            raise SystemExit("font %s missing: install the package listed in scripts/packages.txt" % src)
        shutil.copyfile(src, os.path.join(out, name))
        shutil.copyfile(lic, os.path.join(out, lic_name))
