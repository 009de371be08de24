#!/usr/bin/env python3
# Draws the puff dialog's pictures as SVG files: the cross-section of each
# puff profile (wood under a cushion, a plateau, a bevel or a bubble) and the
# shallow and steep slopes beside the angle slider, and writes the resource
# list that names them. Run from anywhere: python3 make_puff_pictures.py
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#33414e"
WOOD = "#e6c08a"
WOOD_EDGE = "#a06a30"
BLUE = "#2f7fd0"
BLUE_FILL = "#cfe2f6"
W, H = 48, 24


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<rect x="0.5" y="18.5" width="47" height="5" fill="%s" stroke="%s"/>\n%s</svg>\n'
            % (W, H, W, H, WOOD, WOOD_EDGE, body))


def profile(points):
    d = "M 4 18.5 " + " ".join("L %.2f %.2f" % p for p in points) + " L 44 18.5 Z"
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>\n' % (d, BLUE_FILL, BLUE)


def curve():
    pts = []
    for i in range(41):
        x = 4 + i
        t = (x - 24) / 20.0
        pts.append((x, 18.5 - 13 * math.sqrt(max(0.0, 1 - t * t))))
    return profile(pts)


def bubble():
    pts = []
    for i in range(41):
        x = 4 + i
        t = abs(x - 24) / 20.0
        pts.append((x, 18.5 - 14 * (1 - t ** 3)))
    return profile(pts)


PICTURES = {
    "Puff-Curve": curve(),
    "Puff-Bevel": profile([(24, 5)]),
    "Puff-Flat": profile([(10, 7), (38, 7)]),
    "Puff-Bubble": bubble(),
    "Puff_Angle-Shallow": '<path d="M 4 18 L 44 10" stroke="%s" stroke-width="2" fill="none"/>\n' % INK,
    "Puff_Angle-Steep": '<path d="M 16 18 L 32 2" stroke="%s" stroke-width="2" fill="none"/>\n' % INK,
}

os.makedirs(os.path.join(HERE, "pictures"), exist_ok=True)
entries = []
for name, body in PICTURES.items():
    with open(os.path.join(HERE, "pictures", name + ".svg"), "w") as f:
        f.write(svg(body))
    entries.append('    <file alias="%s">pictures/%s.svg</file>' % (name, name))
with open(os.path.join(HERE, "puffpictures.qrc"), "w") as f:
    f.write('<RCC>\n  <qresource prefix="/">\n%s\n  </qresource>\n</RCC>\n' % "\n".join(entries))
