#!/usr/bin/env python3
"""Writes the factory sound library into resources/presets: one XML file per preset and the manifest.

Run from anywhere: python3 tools/presets/make_factory_presets.py
The sounds themselves are described in factory_presets.py; this script only checks and writes them.
"""

import os
import sys
from xml.sax.saxutils import escape, quoteattr

sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from factory_lib import preset_xml  # noqa: E402
from factory_presets import CATEGORIES, DEFAULT_MACROS  # noqa: E402

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "presets")


def check(categories):
    names, files = set(), set()
    for _, _, presets in categories:
        for preset in presets:
            if preset.name in names:
                raise ValueError(f"two presets are called {preset.name}")
            if preset.xml in files:
                raise ValueError(f"two presets write {preset.xml}")
            if not preset.description or not preset.tags:
                raise ValueError(f"{preset.name} needs a description and tags")
            names.add(preset.name)
            files.add(preset.xml)


def manifest(categories):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<presetManifest version="1">']
    for cid, cname, presets in categories:
        lines.append(f'  <category id="{cid}" name={quoteattr(cname)} displayCount="{len(presets)}">')
        for p in presets:
            lines.append(f'    <preset xml="{p.xml}" displayName={quoteattr(p.name)} '
                         f'flagship="{"true" if p.flagship else "false"}" tags={quoteattr(p.tags)}>')
            lines.append(f"      <description>{escape(p.description)}</description>")
            lines.append("    </preset>")
        lines.append("  </category>")
    lines.append("</presetManifest>")
    return "\n".join(lines) + "\n"


def main():
    check(CATEGORIES)
    os.makedirs(OUT_DIR, exist_ok=True)
    for name in os.listdir(OUT_DIR):
        if name.endswith(".xml"):
            os.remove(os.path.join(OUT_DIR, name))
    count = 0
    for _, _, presets in CATEGORIES:
        for preset in presets:
            with open(os.path.join(OUT_DIR, preset.xml), "w", encoding="utf-8") as f:
                f.write(preset_xml(preset, DEFAULT_MACROS))
            count += 1
    with open(os.path.join(OUT_DIR, "manifest.xml"), "w", encoding="utf-8") as f:
        f.write(manifest(CATEGORIES))
    flagships = sum(p.flagship for _, _, presets in CATEGORIES for p in presets)
    print(f"{count} presets in {len(CATEGORIES)} categories, {flagships} flagships")


if __name__ == "__main__":
    main()
