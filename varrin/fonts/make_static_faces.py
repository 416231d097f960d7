#!/usr/bin/env python3
"""Cuts the six static faces the library embeds out of Archivo's variable fonts.

The variable fonts come from the npm package @fontsource-variable/archivo (Latin subset, OFL 1.1,
no reserved font name). JUCE 7 loads a variable font only at its default instance, so each face
is instanced here at build time and written as a plain TrueType file:

    make_static_faces.py <package files dir> <output dir>
"""
import sys
from pathlib import Path

from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

INFINITY = 0x221E
# the infinity sign, which Archivo does not carry, drawn as two of the face's own "o" rings side by
# side: each ring at this share of the "o", the second overlapping the first by this share of a ring
INFINITY_RING_SCALE = 0.72
INFINITY_RING_OVERLAP = 0.24

# file name, source, weight, width, family, style, OS/2 width class
FACES = [
    ("Archivo-Regular.ttf",            "normal", 400, 100, "Archivo",          "Regular",   5),
    ("Archivo-Italic.ttf",             "italic", 400, 100, "Archivo",          "Italic",    5),
    ("Archivo-SemiBold.ttf",           "normal", 600, 100, "Archivo",          "SemiBold",  5),
    ("Archivo-Bold.ttf",               "normal", 700, 100, "Archivo",          "Bold",      5),
    ("ArchivoExpanded-Regular.ttf",    "normal", 400, 125, "Archivo Expanded", "Regular",   7),
    ("ArchivoExpanded-ExtraBold.ttf",  "normal", 800, 125, "Archivo Expanded", "ExtraBold", 7),
]


def rename(font, family, style):
    names = font["name"]
    full = family if style == "Regular" else f"{family} {style}"
    postscript = (family.replace(" ", "") + "-" + style)
    ribbi = style in ("Regular", "Italic", "Bold", "Bold Italic")
    for record in list(names.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17, 25):
            names.removeNames(nameID=record.nameID)
    names.setName(family if ribbi else full, 1, 3, 1, 0x409)
    names.setName(style if ribbi else "Regular", 2, 3, 1, 0x409)
    names.setName(f"{postscript};static", 3, 3, 1, 0x409)
    names.setName(full, 4, 3, 1, 0x409)
    names.setName(postscript, 6, 3, 1, 0x409)
    names.setName(family, 16, 3, 1, 0x409)
    names.setName(style, 17, 3, 1, 0x409)


def add_infinity(font):
    """Adds U+221E to a static face that lacks it, centred on the minus sign's height."""
    cmap = font.getBestCmap()
    if INFINITY in cmap or ord("o") not in cmap or 0x2212 not in cmap:
        return
    glyf = font["glyf"]
    ring = cmap[ord("o")]
    o = glyf[ring]
    o.recalcBounds(glyf)
    minus = glyf[cmap[0x2212]]
    minus.recalcBounds(glyf)

    s = INFINITY_RING_SCALE
    width = (o.xMax - o.xMin) * s
    height = (o.yMax - o.yMin) * s
    step = width * (1.0 - INFINITY_RING_OVERLAP)
    lsb = font["hmtx"][ring][1]
    centre_y = (minus.yMin + minus.yMax) / 2.0
    dy = centre_y - height / 2.0 - o.yMin * s

    pen = TTGlyphPen(glyf)
    for k in range(2):
        dx = lsb + k * step - o.xMin * s
        o.draw(TransformPen(pen, (s, 0, 0, s, dx, dy)), glyf)
    name = "infinity"
    glyph = pen.glyph()
    font.setGlyphOrder(font.getGlyphOrder() + [name])
    glyf[name] = glyph
    font["hmtx"][name] = (round(2 * lsb + step + width), lsb)
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[INFINITY] = name


def make_face(source, weight, width, family, style, width_class):
    font = TTFont(source)
    static = instancer.instantiateVariableFont(font, {"wght": weight, "wdth": width})
    for table in ("STAT", "avar"):
        if table in static:
            del static[table]
    rename(static, family, style)
    os2 = static["OS/2"]
    os2.usWeightClass = weight
    os2.usWidthClass = width_class
    italic = "Italic" in style
    bold = style == "Bold"
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (1 if italic else 0) | (0b100000 if bold else 0) \
        | (0b1000000 if style == "Regular" else 0)
    static["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    static.flavor = None
    add_infinity(static)
    return static


def main():
    files = Path(sys.argv[1])
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for name, source, weight, width, family, style, width_class in FACES:
        path = files / f"archivo-latin-wdth-{source}.woff2"
        make_face(path, weight, width, family, style, width_class).save(out / name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
