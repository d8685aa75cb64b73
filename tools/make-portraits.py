#!/usr/bin/env python3
"""Renders every fighter's shop pictures from its template and commits them as PNG:

    tools/make-portraits.py [--kerbside build/dev/src/kerbside] [NAME...]

For each fighter of content/data/LevelData.json (or the names given) it runs the game headless on the
scenes FighterPortrait and FighterIcon (written by tools/make-fighter.py) with that fighter placed,
    kerbside --headless --scene FighterPortrait --fighter NAME --window-size 512 1024 --frames 20 --screenshot F
and halves each screenshot (2 x 2 pixel means, a smoother edge than the renderer draws alone) into
content/pictures/fighters/NAME.png (256 x 512, the shop's full figure) and NAME_Icon.png (256 x 256, the
HUD portrait). Headless runs are deterministic, so the same build writes the same files. It needs a
built game (tools/test or cmake --build --preset dev), so tools/make-content does not run it: run it after
changing a fighter's rig, look pieces or the portrait scenes, look at the pictures, and commit them.
"""
import argparse
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "content", "pictures", "fighters")
SHOTS = [("FighterPortrait", (512, 1024), ""), ("FighterIcon", (512, 512), "_Icon")]


def fighters():
    text = open(os.path.join(ROOT, "content", "data", "LevelData.json")).read()
    text = re.sub(r"^\s*//.*$", "", text, flags=re.M)
    return [c["name"] for c in json.loads(text)["fields"]["charData"]]


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("make-portraits: %s is not a PNG" % path)
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit("make-portraits: %s: only 8-bit RGB or RGBA, not interlaced" % path)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def halve(width, height, channels, rows):
    out = []
    for y in range(0, height - 1, 2):
        r0, r1, line = rows[y], rows[y + 1], bytearray()
        for x in range(0, width - 1, 2):
            i, j = x * channels, (x + 1) * channels
            for k in range(3):
                line.append((r0[i + k] + r0[j + k] + r1[i + k] + r1[j + k] + 2) >> 2)
        out.append(bytes(line))
    return width // 2, height // 2, out


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kerbside", default=os.path.join(ROOT, "build", "dev", "src", "kerbside"))
    ap.add_argument("--sheet", help="also write the pictures side by side, icons below, into this PNG")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    if not os.access(args.kerbside, os.X_OK):
        sys.exit("make-portraits: no game at %s (build it first)" % args.kerbside)
    os.makedirs(OUT, exist_ok=True)
    names = args.names or fighters()
    with tempfile.TemporaryDirectory() as tmp:
        for name in names:
            for scene, (w, h), suffix in SHOTS:
                shot = os.path.join(tmp, "%s%s.png" % (name, suffix))
                cmd = [args.kerbside, "--headless", "--scene", scene, "--fighter", name, "--window-size", str(w),
                       str(h), "--frames", "20", "--screenshot", shot, "--data-dir", os.path.join(tmp, "data")]
                subprocess.run(cmd, check=True, cwd=ROOT)
                out = os.path.join(OUT, "%s%s.png" % (name, suffix))
                write_png(out, *halve(*read_png(shot)))
                print("wrote", os.path.relpath(out, ROOT))
    if args.sheet:
        pics = [read_png(os.path.join(OUT, n + ".png"))[3] for n in names]
        icons = [read_png(os.path.join(OUT, n + "_Icon.png"))[3] for n in names]
        rows = [b"".join(bytes(p[y]) for p in pics) for y in range(512)]
        rows += [b"".join(bytes(i[y]) for i in icons) for y in range(256)]
        write_png(args.sheet, 256 * len(names), 768, rows)
        print("wrote", args.sheet)


if __name__ == "__main__":
    main()
