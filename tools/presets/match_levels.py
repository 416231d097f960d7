#!/usr/bin/env python3
"""Moves each factory preset's output trim so its category plays at about the same loudness.

Reads the numbers the preset renderer writes (veskand_render --all --csv FILE) and rewrites the trim()
of every preset in factory_presets.py that sits more than a decibel from its category's loudness,
never letting a phrase's peak before the limiter go above -1 dBFS. Run make_factory_presets.py after it.

    python3 tools/presets/match_levels.py render.csv [--dry-run]
"""

import csv
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "factory_presets.py")
PRESETS = os.path.join(HERE, "..", "..", "resources", "presets")

# Loudness of the category's phrase in LUFS: plucks and drums are short, so they measure lower for the
# same impression of level as a held bass.
TARGET_LUFS = {
    "init": -11.0, "bass-reese": -11.0, "bass-sub": -11.0, "bass-mid": -11.0, "bass-motion": -11.0,
    "bass-resonant": -11.5, "leads": -11.5, "plucks": -13.5, "textures": -12.0, "percussion": -15.0,
    "fx": -12.5, "performance": -12.0,
}
PEAK_LIMIT_DB = -1.0
TOLERANCE_DB = 1.0
UNTOUCHED = {"init_clean.xml"}  # the instrument's defaults, output gain included
DEFAULT_OUTPUT_DB = -6.0


def current_output(xml):
    with open(os.path.join(PRESETS, xml), encoding="utf-8") as f:
        found = re.search(r'id="outputGain" value="([-0-9.e]+)"', f.read())
    return float(found.group(1)) if found else DEFAULT_OUTPUT_DB


def closing_paren(text, open_index):
    depth = 0
    for i in range(open_index, len(text)):
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        if depth == 0:
            return i
    raise ValueError("unbalanced parentheses")


def set_trim(source, xml, db):
    start = source.index(f'P("{xml}"')
    following = re.compile(r'\n    P\("|\n\]').search(source, start + 1)
    end = following.start() if following else len(source)
    block = source[start:end]
    text = f"trim({db:.1f})"
    if re.search(r"trim\([-0-9.]+\)", block):
        block = re.sub(r"trim\([-0-9.]+\)", text, block, count=1)
    else:
        merge_at = block.index("merge(") + len("merge")
        close = closing_paren(block, merge_at)
        line_start = block.rfind("\n", 0, close) + 1
        separator = ",\n" + " " * 12 if close - line_start + len(text) + 2 > 118 else ", "
        block = block[:close] + separator + text + block[close:]
    return source[:start] + block + source[end:]


def main():
    rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8")))
    dry = "--dry-run" in sys.argv
    with open(SOURCE, encoding="utf-8") as f:
        source = f.read()
    for row in rows:
        xml, category = row["file"], row["category"]
        if xml in UNTOUCHED:
            continue
        loudness, peak = float(row["loudness"]), float(row["preLimiterPeak"])
        delta = min(TARGET_LUFS[category] - loudness, PEAK_LIMIT_DB - peak)
        if abs(delta) < TOLERANCE_DB:
            continue
        before = current_output(xml)
        after = max(-60.0, min(6.0, round((before + delta) * 2.0) / 2.0))
        if after == before:
            continue
        print(f"{xml:28s} {category:14s} {loudness:6.1f} LUFS peak {peak:5.1f}: trim {before:5.1f} -> {after:5.1f}"
              + ("  (at the top of the range)" if after == 6.0 else ""))
        source = set_trim(source, xml, after)
    if not dry:
        with open(SOURCE, "w", encoding="utf-8") as f:
            f.write(source)


if __name__ == "__main__":
    main()
