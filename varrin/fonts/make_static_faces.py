#!/usr/bin/env python3
"""Cuts the six static faces the library embeds out of Archivo's variable fonts.

The variable fonts come from the npm package @fontsource-variable/archivo (Latin subset, OFL 1.1,
no reserved font name). JUCE 7 loads a variable font only at its default instance, so each face
is instanced here at build time and written as a plain TrueType file:

    make_static_faces.py <package files dir> <output dir>
"""
import sys
from pathlib import Path

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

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
