#!/usr/bin/env python3
"""Stages the content the web build preloads: content/ without its documents and sources of
generators, plus the fonts the content names (and the UI's fallback) under fonts/, where the font
library looks first. Usage: stage-content.py CONTENT_DIR OUT_DIR"""
import os
import re
import shutil
import sys

SYSTEM_FONTS = {
    "BebasNeue": "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf",
    "BebasNeue-Bold": "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
    "Inter": "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "Inter-Medium": "/usr/share/fonts/opentype/inter/Inter-Medium.otf",
    "Inter-SemiBold": "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf",
    "Inter-Bold": "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
    "Inter-Black": "/usr/share/fonts/opentype/inter/Inter-Black.otf",
    "DejaVuSans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "DejaVuSans-Bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
}
# The default of a text, the house ads' labels and the fallback of a missing face.
ALWAYS = {"Inter", "BebasNeue", "DejaVuSans"}
SKIP_SUFFIXES = (".md", ".txt~", ".py")


def main():
    src, out = sys.argv[1], sys.argv[2]
    if os.path.isdir(out):
        shutil.rmtree(out)
    fonts = set(ALWAYS)
    font_re = re.compile(r'"font"\s*:\s*"([^"]+)"')
    for root, _dirs, files in os.walk(src):
        rel = os.path.relpath(root, src)
        for f in files:
            if f.endswith(SKIP_SUFFIXES):
                continue
            path = os.path.join(root, f)
            if f.endswith(".json"):
                with open(path, encoding="utf-8", errors="replace") as fh:
                    fonts.update(font_re.findall(fh.read()))
            dest = os.path.join(out, rel)
            os.makedirs(dest, exist_ok=True)
            shutil.copy2(path, os.path.join(dest, f))
    os.makedirs(os.path.join(out, "fonts"), exist_ok=True)
    for name in sorted(fonts):
        path = SYSTEM_FONTS.get(name)
        if not path or not os.path.isfile(path):
            print(f"stage-content: font '{name}' named by the content is not installed", file=sys.stderr)
            continue
        shutil.copy2(path, os.path.join(out, "fonts", name + os.path.splitext(path)[1]))
    # The stamp lets the build know the staging ran.
    with open(os.path.join(out, ".staged"), "w") as fh:
        fh.write(" ".join(sorted(fonts)) + "\n")


if __name__ == "__main__":
    main()
