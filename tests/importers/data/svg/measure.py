#!/usr/bin/python3
# Measures the SVG fixtures of this folder with librsvg (Debian's librsvg2-bin,
# gir1.2-rsvg-2.0 and python3-gi) and prints the facts the importer tests
# check, in the root's user units:
#  - "ink": the box of what rsvg-convert paints, drawn black on white at 20
#    pixels per unit (fewer for a large drawing); a pixel counts when it is darker than half grey, so the
#    box is the outline's to a twentieth of a unit. Only for fixtures painted
#    black without strokes.
#  - for every element with an id, its box without stroke ("logical" box) as
#    librsvg reports it. librsvg 2.54 gets these wrong under a rotation or a
#    skew, so tests use them only for elements that are moved or scaled.
# Run it again after changing a fixture: ./measure.py > FACTS.txt
import glob
import os
import re
import subprocess
import tempfile
import sys

import gi

gi.require_version("Rsvg", "2.0")
from gi.repository import Rsvg  # noqa: E402

# Pixels per unit: 20, or fewer for a large drawing (its long side 4000 pixels).
ZOOM = 20


def ink_box(path, vw, vh, k, x, y):
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "ink.png")
        zoom = min(ZOOM, 4000 / max(vw, vh))
        subprocess.run(["rsvg-convert", "-z", str(zoom), "-b", "white", "-o", png, path], check=True)
        ppm = subprocess.run(["convert", png, "ppm:-"], check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maximum, one white-space byte.
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4]
    zoom = width / vw
    x0, y0, x1, y1 = width, height, -1, -1
    for row in range(height):
        line = pixels[row * width * 3:(row + 1) * width * 3]
        for col in range(width):
            if line[col * 3] < 128:
                x0, y0 = min(x0, col), min(y0, row)
                x1, y1 = max(x1, col), max(y1, row)
    s = k / zoom
    return (x0 * s + x, y0 * s + y, (x1 + 1 - x0) * s, (y1 + 1 - y0) * s)


here = os.path.dirname(os.path.abspath(__file__))
for path in sorted(glob.glob(os.path.join(here, "*.svg"))):
    name = os.path.basename(path)
    text = open(path, encoding="utf-8").read()
    handle = Rsvg.Handle.new_from_file(path)
    root = re.search(r"<svg\b[^>]*>", text, re.S).group(0)
    box = re.search(r'\sviewBox="([^"]+)"', root)
    if box:
        x, y, w, h = (float(v) for v in re.split(r"[ ,]+", box.group(1).strip()))
    else:
        x, y = 0.0, 0.0
        w = float(re.search(r'\swidth="([0-9.]+)', root).group(1))
        h = float(re.search(r'\sheight="([0-9.]+)', root).group(1))
    # The document's own size is the viewport; its view box (of the same
    # proportions in every fixture) maps onto it.
    size = re.search(r'\swidth="([0-9.]+)', root)
    vw = float(size.group(1)) if size else w
    vh = float(re.search(r'\sheight="([0-9.]+)', root).group(1)) if size else h
    k = w / vw
    viewport = Rsvg.Rectangle()
    viewport.x, viewport.y, viewport.width, viewport.height = 0.0, 0.0, vw, vh

    def show(ident, r):
        print("%s %s %.4f %.4f %.4f %.4f" % (name, ident, r.x * k + x, r.y * k + y, r.width * k, r.height * k))

    ok, ink, logical = handle.get_geometry_for_layer(None, viewport)
    show("*", logical)
    if not name.startswith("tango-"):
        print("%s ink %.4f %.4f %.4f %.4f" % ((name,) + ink_box(path, vw, vh, k, x, y)))
    for ident in re.findall(r'<(?:path|rect|circle|ellipse|use|polygon|polyline|line)\b[^>]*?\sid="([^"]+)"', text, re.S):
        ok, ink, logical = handle.get_geometry_for_layer("#" + ident, viewport)
        if ok:
            show(ident, logical)
