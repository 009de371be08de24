#!/usr/bin/env python3
# Draws the main window's command pictures as SVG files on a 24 px grid and
# writes the resource list that names them (into this folder, wherever it is
# run from) after a picture changes: python3 make_icons.py
#
# Each picture is drawn twice: for the light theme into icons/ and for the
# dark one into icons-dark/ (named "dark/" and the picture's name in the
# resources). The dark set keeps the shapes and swaps the palette: light ink,
# dark paper and fills, brighter blue, green and red, so that what is ink on
# the light tool bars stays readable on the dark ones.
#
# One style for all of them: 1.5 px ink strokes with round ends, shapes on
# whole or half pixels so they stay sharp at 16 px and at twice the size,
# wood for the board, blue for what the command makes or moves, green for
# adding, red for removing, amber for light and the laser.
import math
import os
import subprocess
import sys
import random

DARK_THEME = "--dark" in sys.argv
OUT = "icons-dark" if DARK_THEME else "icons"

INK = "#dde3e9" if DARK_THEME else "#33414e"
BLUE = "#5ea4ec" if DARK_THEME else "#2f7fd0"
BLUE_FILL = "#2d4763" if DARK_THEME else "#cfe2f6"
WOOD = "#e6c08a"
WOOD_EDGE = "#c98b4a" if DARK_THEME else "#a06a30"
GREEN = "#45b866" if DARK_THEME else "#2e9a4e"
RED = "#e5625a" if DARK_THEME else "#d0443a"
AMBER = "#eea52a"
GREY = "#9aa6b2"
PAPER = "#4f555c" if DARK_THEME else "#ffffff"
# The white marks on the coloured badges stay white in both themes.
MARK = "#ffffff"
DARK = "#8a95a0" if DARK_THEME else "#3c4652"

W = 1.5  # the line weight of every outline


def attrs(stroke=INK, fill="none", width=W, dash=None, extra=""):
    a = 'fill="%s" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (
        fill, stroke, width)
    if dash:
        a += ' stroke-dasharray="%s"' % dash
    return a + extra


def path(d, **kw):
    return '<path d="%s" %s/>' % (d, attrs(**kw))


def line(x1, y1, x2, y2, **kw):
    return path("M%g %gL%g %g" % (x1, y1, x2, y2), **kw)


def poly(points, closed=False, **kw):
    d = "M" + "L".join("%g %g" % p for p in points)
    return path(d + ("Z" if closed else ""), **kw)


def rect(x, y, w, h, r=0, **kw):
    return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" %s/>' % (x, y, w, h, r, attrs(**kw))


def circle(cx, cy, r, **kw):
    return '<circle cx="%g" cy="%g" r="%g" %s/>' % (cx, cy, r, attrs(**kw))


def ellipse(cx, cy, rx, ry, **kw):
    return '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (cx, cy, rx, ry, attrs(**kw))


def dot(x, y, r=1.25, color=INK):
    return '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (x, y, r, color)


def node(x, y, color=BLUE):
    # A figure's vertex: a small filled square, as the board view shows them.
    return '<rect x="%g" y="%g" width="3" height="3" fill="%s" stroke="%s" stroke-width="1"/>' % (
        x - 1.5, y - 1.5, PAPER, color)


def head(x, y, angle, size=3.5, color=INK, width=W):
    # An open arrow head at (x, y) pointing along `angle` degrees.
    a = math.radians(angle)
    pts = []
    for s in (150, -150):
        b = a + math.radians(s)
        pts.append((x + size * math.cos(b), y + size * math.sin(b)))
    return poly([pts[0], (x, y), pts[1]], stroke=color, width=width)


def arrow(x1, y1, x2, y2, color=INK, width=W, size=3.5):
    angle = math.degrees(math.atan2(y2 - y1, x2 - x1))
    return line(x1, y1, x2, y2, stroke=color, width=width) + head(x2, y2, angle, size, color, width)


def arc_arrow(cx, cy, r, a0, a1, color=INK, width=W, size=3.2):
    # A circular arrow from a0 to a1 (degrees, clockwise on screen for a1 > a0).
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 1 if a1 > a0 else 0
    d = "M%.2f %.2fA%g %g 0 %d %d %.2f %.2f" % (x0, y0, r, r, large, sweep, x1, y1)
    tangent = a1 + (90 if a1 > a0 else -90)
    return path(d, stroke=color, width=width) + head(x1, y1, tangent, size, color, width)


def board(x=2.5, y=5.5, w=19, h=13, r=1):
    return rect(x, y, w, h, r, stroke=WOOD_EDGE, fill=WOOD)


def grain(x, y, w, h):
    # Three soft lines of wood grain inside a board.
    out = ""
    for i in range(3):
        yy = y + h * (i + 1) / 4
        out += path("M%g %gC%g %g %g %g %g %g" % (x + 1.5, yy, x + w * 0.4, yy - 1.5, x + w * 0.6, yy + 1.5,
                                                   x + w - 1.5, yy), stroke=WOOD_EDGE, width=0.8)
    return out


def bit(cx, top, length=14, width=5, tip="ball", color=INK, fill=GREY):
    # A router bit standing upright: shank above, cutter below, tip at top+length.
    shank = width * 0.55
    cut_top = top + length * 0.45
    bottom = top + length
    hw, hs = width / 2, shank / 2
    if tip == "ball":
        d = "M%g %gL%g %gL%g %gL%g %gL%g %gA%g %g 0 0 1 %g %gL%g %gL%g %gZ" % (
            cx - hs, top, cx + hs, top, cx + hs, cut_top, cx + hw, cut_top, cx + hw, bottom - hw,
            hw, hw, cx - hw, bottom - hw, cx - hw, cut_top, cx - hs, cut_top)
    elif tip == "v":
        d = "M%g %gL%g %gL%g %gL%g %gL%g %gL%g %gL%g %gZ" % (
            cx - hs, top, cx + hs, top, cx + hs, cut_top, cx + hw, cut_top, cx, bottom,
            cx - hw, cut_top, cx - hs, cut_top)
    elif tip == "drill":
        d = "M%g %gL%g %gL%g %gL%g %gL%g %gL%g %gL%g %gL%g %gL%g %gZ" % (
            cx - hs, top, cx + hs, top, cx + hs, cut_top, cx + hw, cut_top, cx + hw, bottom - 2,
            cx, bottom, cx - hw, bottom - 2, cx - hw, cut_top, cx - hs, cut_top)
    else:  # flat end mill
        d = "M%g %gL%g %gL%g %gL%g %gL%g %gL%g %gL%g %gL%g %gZ" % (
            cx - hs, top, cx + hs, top, cx + hs, cut_top, cx + hw, cut_top, cx + hw, bottom,
            cx - hw, bottom, cx - hw, cut_top, cx - hs, cut_top)
    out = path(d, stroke=color, fill=fill)
    # The flute: one diagonal across the cutter.
    if tip != "v":
        out += line(cx - hw + 0.8, cut_top + 1.8, cx + hw - 0.8, cut_top + 3.8, stroke=color, width=1)
    return out


def pointer(x, y, s=1.0, fill=PAPER):
    # The arrow cursor with its tip at (x, y).
    pts = [(0, 0), (0, 13), (3.2, 10), (5.5, 15), (7.5, 14), (5.3, 9.3), (9.5, 9.3)]
    return poly([(x + px * s, y + py * s) for px, py in pts], closed=True, fill=fill, width=W * (0.9 if s < 1 else 1))


def pencil(x, y, s=1.0, color=INK):
    # A small pencil writing at (x, y), its body going up to the right.
    pts = [(0, 0), (1.2, -3.6), (8.2, -10.6), (10.6, -8.2), (3.6, -1.2)]
    out = poly([(x + px * s, y + py * s) for px, py in pts], closed=True, stroke=color, fill=AMBER)
    out += line(x + 1.2 * s, y - 3.6 * s, x + 3.6 * s, y - 1.2 * s, stroke=color, width=1)
    return out


def badge_plus(x=18, y=18, color=GREEN):
    return (circle(x, y, 4.5, stroke=MARK, fill=color, width=1)
            + line(x - 2.2, y, x + 2.2, y, stroke=MARK, width=1.6) + line(x, y - 2.2, x, y + 2.2, stroke=MARK, width=1.6))


def badge_minus(x=18, y=18, color=RED):
    return circle(x, y, 4.5, stroke=MARK, fill=color, width=1) + line(x - 2.2, y, x + 2.2, y, stroke=MARK, width=1.6)


def badge_cross(x=18, y=18, color=RED):
    return (circle(x, y, 4.5, stroke=MARK, fill=color, width=1)
            + line(x - 1.8, y - 1.8, x + 1.8, y + 1.8, stroke=MARK, width=1.6)
            + line(x - 1.8, y + 1.8, x + 1.8, y - 1.8, stroke=MARK, width=1.6))


def badge_number(n, x=18.5, y=18.5):
    # 0 to 3 small bars: how much of something.
    out = rect(x - 5, y - 4.5, 10, 9, 1.5, stroke=MARK, fill=BLUE, width=1)
    for i in range(3):
        h = 2 + i * 1.5
        color = MARK if i < n else "#7fb0e4"
        out += rect(x - 3.5 + i * 2.7, y + 3 - h, 1.6, h, 0, stroke="none", fill=color, width=0)
    return out


def page(x=4.5, y=2.5, w=15, h=19, fill=PAPER):
    fold = 4
    return (poly([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], closed=True, fill=fill)
            + poly([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], width=1))


def folder(x=2.5, y=5.5, w=19, h=14, open_=False):
    out = path("M%g %gL%g %gL%g %gL%g %gL%g %gL%g %gZ" % (x, y + h, x, y, x + 6, y, x + 8, y + 2, x + w, y + 2, x + w, y + h),
               fill="#f3d27a", stroke=INK)
    if open_:
        out += path("M%g %gL%g %gL%g %gL%g %gZ" % (x, y + h, x + 3, y + 6, x + w + 1.5, y + 6, x + w, y + h),
                    fill="#f8e2a4", stroke=INK)
    return out


def relief(x, y, w, h, fill=BLUE_FILL, stroke=BLUE):
    # A relief pattern seen from the side: a smooth hump on a base line.
    return path("M%g %gC%g %g %g %g %g %gC%g %g %g %g %g %gZ" % (
        x, y + h, x + w * 0.2, y + h, x + w * 0.25, y, x + w * 0.5, y,
        x + w * 0.75, y, x + w * 0.8, y + h, x + w, y + h), stroke=stroke, fill=fill)


def sun(cx, cy, r=2.5, rays=3.5):
    out = circle(cx, cy, r, stroke=AMBER, fill=AMBER)
    for i in range(8):
        a = math.radians(i * 45)
        out += line(cx + (r + 1.2) * math.cos(a), cy + (r + 1.2) * math.sin(a),
                    cx + (r + rays) * math.cos(a), cy + (r + rays) * math.sin(a), stroke=AMBER, width=1.2)
    return out


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append((round(cx + r * math.cos(a), 2), round(cy + r * math.sin(a), 2)))
    return pts


def gear_path(cx, cy, ro, ri, teeth=8):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = ro if i % 4 in (1, 2) else ri
        pts.append((round(cx + r * math.cos(a), 2), round(cy + r * math.sin(a), 2)))
    return pts


def eye(cx, cy, w=9, h=5, slashed=False):
    out = path("M%g %gQ%g %g %g %gQ%g %g %g %gZ" % (cx - w, cy, cx, cy - 2 * h, cx + w, cy, cx, cy + 2 * h, cx - w, cy),
               fill=PAPER)
    out += circle(cx, cy, 2.3, stroke=INK, fill=INK)
    if slashed:
        out += line(cx - w + 1, cy + h + 2, cx + w - 1, cy - h - 2, stroke=RED, width=2)
    return out


def laser_head(cx=12, top=2.5):
    # The laser's head and its beam down to a spark.
    out = rect(cx - 4, top, 8, 5, 1, fill=DARK, stroke=INK)
    out += line(cx, top + 5, cx, top + 12, stroke=RED, width=1.8)
    return out


def profile_edge(kind):
    # The edge of a board seen end on, cut by a profile bit (left half wood).
    x0, y0, x1, y1 = 3.5, 6.5, 20.5, 19.5
    if kind == "cove":
        edge = "L20.5 12.5A6 6 0 0 0 14.5 6.5"
    elif kind == "ogee":
        edge = "L20.5 14C16 14 17.5 6.5 13 6.5"
    elif kind == "roman":
        edge = "L20.5 15C17 15 17 10 13.5 10L13.5 6.5"
    else:  # cove and bead
        edge = "L20.5 15.5A3 3 0 0 0 17.5 12.5A3 3 0 0 1 14.5 9.5L14.5 6.5"
    d = "M%g %gL%g %g%sL%g %gZ" % (x0, y0, x0, y1, "L%g %g" % (x1, y1) + edge, x0, y0)
    return path(d, stroke=WOOD_EDGE, fill=WOOD) + grain(x0, 10, 9, 9)


def text_t(x, y, s=1.0, color=INK, width=2):
    # A capital T drawn as two strokes, its top left at (x, y).
    return (line(x, y, x + 8 * s, y, stroke=color, width=width)
            + line(x + 4 * s, y, x + 4 * s, y + 10 * s, stroke=color, width=width))


def letter_a(x, y, s=1.0, color=INK, width=1.8):
    return (poly([(x, y + 10 * s), (x + 4 * s, y), (x + 8 * s, y + 10 * s)], stroke=color, width=width)
            + line(x + 1.6 * s, y + 6 * s, x + 6.4 * s, y + 6 * s, stroke=color, width=width))


def dots(points, r=1.1, color=INK):
    return "".join(dot(x, y, r, color) for x, y in points)


def dither(kind):
    # A tone from dark (left) to light (right) made of dots, placed as the
    # error-spreading method places them.
    rnd = random.Random(kind)
    out = rect(2.5, 2.5, 19, 19, 1.5, fill=PAPER)
    pts = []
    n = 6
    step = 17 / n
    for j in range(n):
        for i in range(n):
            level = 1 - (i + 0.5) / n
            x = 4 + i * step + step / 2 - 0.5
            y = 4 + j * step + step / 2 - 0.5
            if kind == "None":
                # No dither: the tone as dots of growing size.
                pts.append((x, y, 0.35 + 0.75 * level))
                continue
            if kind == "Ordered":
                bayer = [[0, 2], [3, 1]][j % 2][i % 2] / 4 + 0.125
                on = level > bayer
            elif kind == "Floyd Steinberg":
                on = rnd.random() < level
            elif kind == "Atkinson":
                on = rnd.random() < level * 0.85
            elif kind == "Burkes":
                on = (i + 2 * j) % 3 != 0 and rnd.random() < level * 1.2
            elif kind == "Stucki":
                on = (i + j) % 2 == 0 and rnd.random() < level * 1.6
            elif kind == "Sierra":
                on = (2 * i + j) % 3 != 2 and rnd.random() < level * 1.3
            else:  # generic
                on = rnd.random() < level
            if on:
                pts.append((x, y, 1.05))
    for x, y, r in pts:
        out += dot(x, y, r)
    return out


def lighting(px, py):
    # The board lit from one of eight sides: the sun there, the relief's
    # shadow falling away from it.
    out = rect(4.5, 4.5, 15, 15, 1, stroke=WOOD_EDGE, fill=WOOD)
    out += circle(12, 12, 3.5, stroke=WOOD_EDGE, fill="#f4dcb4")
    sx, sy = 12 - px * 1.6, 12 - py * 1.6
    out += path("M%g %gA3.5 3.5 0 0 %d %g %g" % (12 + py * 3.5 / max(1, math.hypot(px, py)), 12 - px * 3.5 / max(1, math.hypot(px, py)),
                                              1, 12 - py * 3.5 / max(1, math.hypot(px, py)), 12 + px * 3.5 / max(1, math.hypot(px, py))),
                stroke=WOOD_EDGE, width=2)
    cx, cy = 12 + px * 8.2, 12 + py * 8.2
    out += circle(cx, cy, 2.6, stroke=PAPER, fill=AMBER, width=1)
    return out


def align(side):
    # Two blocks pushed against a line on one side (or centred on it).
    if side in ("Left", "Right", "Center Horizontally"):
        # Centre Horizontally: the blocks share a vertical centre line.
        x = {"Left": 4, "Right": 20, "Center Horizontally": 12}[side]
        out = line(x, 2.5, x, 21.5, stroke=INK)
        if side == "Left":
            out += rect(4.5, 5.5, 13, 5, 0.5, stroke=BLUE, fill=BLUE_FILL) + rect(4.5, 13.5, 8, 5, 0.5, stroke=BLUE, fill=BLUE_FILL)
        elif side == "Right":
            out += rect(6.5, 5.5, 13, 5, 0.5, stroke=BLUE, fill=BLUE_FILL) + rect(11.5, 13.5, 8, 5, 0.5, stroke=BLUE, fill=BLUE_FILL)
        else:
            out = rect(5.5, 5.5, 13, 5, 0.5, stroke=BLUE, fill=BLUE_FILL) + rect(8, 13.5, 8, 5, 0.5, stroke=BLUE, fill=BLUE_FILL) + line(12, 2.5, 12, 21.5, stroke=INK)
        return out
    y = {"Top": 4, "Bottom": 20, "Center Vertically": 12}[side]
    if side == "Top":
        out = rect(5.5, 4.5, 5, 13, 0.5, stroke=BLUE, fill=BLUE_FILL) + rect(13.5, 4.5, 5, 8, 0.5, stroke=BLUE, fill=BLUE_FILL)
    elif side == "Bottom":
        out = rect(5.5, 6.5, 5, 13, 0.5, stroke=BLUE, fill=BLUE_FILL) + rect(13.5, 11.5, 5, 8, 0.5, stroke=BLUE, fill=BLUE_FILL)
    else:
        out = rect(5.5, 5.5, 5, 13, 0.5, stroke=BLUE, fill=BLUE_FILL) + rect(13.5, 8, 5, 8, 0.5, stroke=BLUE, fill=BLUE_FILL)
    return out + line(2.5, y, 21.5, y, stroke=INK)


def centre(axis, group=False):
    # A shape held at the board's centre on one axis or both.
    out = rect(2.5, 3.5, 19, 17, 1, stroke=WOOD_EDGE, fill=WOOD)
    if group:
        out += rect(7.5, 8.5, 9, 7, 0, stroke=BLUE, dash="1.5 1.5")
        out += circle(10, 12, 1.6, stroke=BLUE, fill=BLUE_FILL, width=1.2) + rect(12.5, 10.5, 3, 3, 0, stroke=BLUE, fill=BLUE_FILL, width=1.2)
    else:
        out += rect(8.5, 9, 7, 6, 1, stroke=BLUE, fill=BLUE_FILL)
    if axis in ("H", "B"):
        out += line(12, 4, 12, 20, stroke=INK, width=1, dash="2 1.5")
        out += arrow(3.5, 12, 7, 12, width=1.2, size=2.2) + arrow(20.5, 12, 17, 12, width=1.2, size=2.2)
    if axis in ("V", "B"):
        out += line(3, 12, 21, 12, stroke=INK, width=1, dash="2 1.5")
        out += arrow(12, 4.5, 12, 7.8, width=1.2, size=2.2) + arrow(12, 19.5, 12, 16.2, width=1.2, size=2.2)
    return out


def mirror(kind):
    tri = [(4, 17), (10, 17), (4, 7)]
    out = ""
    if kind in ("Horizontally", "All"):
        out += poly(tri, closed=True, stroke=BLUE, fill=BLUE_FILL)
        out += poly([(24 - x, y) for x, y in tri], closed=True, stroke=BLUE, fill=PAPER, dash="2 1.2" if kind != "All" else None)
        out += line(12, 2.5, 12, 21.5, stroke=INK, width=1.2, dash="2 1.5")
    if kind == "Vertically":
        t = [(7, 4), (17, 4), (7, 10)]
        out += poly(t, closed=True, stroke=BLUE, fill=BLUE_FILL)
        out += poly([(x, 24 - y) for x, y in t], closed=True, stroke=BLUE, fill=PAPER, dash="2 1.2")
        out += line(2.5, 12, 21.5, 12, stroke=INK, width=1.2, dash="2 1.5")
    if kind == "Diagonally":
        out += poly([(3.5, 11), (3.5, 3.5), (11, 3.5)], closed=True, stroke=BLUE, fill=BLUE_FILL)
        out += poly([(20.5, 13), (20.5, 20.5), (13, 20.5)], closed=True, stroke=BLUE, fill=PAPER, dash="2 1.2")
        out += line(20.5, 3.5, 3.5, 20.5, stroke=INK, width=1.2, dash="2 1.5")
    if kind == "All":
        out = (poly([(4, 10), (4, 4), (10, 4)], closed=True, stroke=BLUE, fill=BLUE_FILL)
               + poly([(20, 10), (20, 4), (14, 4)], closed=True, stroke=BLUE, fill=BLUE_FILL)
               + poly([(4, 14), (4, 20), (10, 20)], closed=True, stroke=BLUE, fill=BLUE_FILL)
               + poly([(20, 14), (20, 20), (14, 20)], closed=True, stroke=BLUE, fill=BLUE_FILL)
               + line(12, 2.5, 12, 21.5, stroke=INK, width=1.2, dash="2 1.5")
               + line(2.5, 12, 21.5, 12, stroke=INK, width=1.2, dash="2 1.5"))
    return out


def flip(vertical):
    if not vertical:
        return (poly([(10, 5), (10, 19), (3, 19)], closed=True, stroke=BLUE, fill=BLUE_FILL)
                + poly([(14, 5), (14, 19), (21, 19)], closed=True, stroke=BLUE, fill=PAPER)
                + arc_arrow(12, 8, 5, 200, 340, width=1.2, size=2.5))
    return (poly([(5, 10), (19, 10), (19, 3)], closed=True, stroke=BLUE, fill=BLUE_FILL)
            + poly([(5, 14), (19, 14), (19, 21)], closed=True, stroke=BLUE, fill=PAPER)
            + arc_arrow(8, 12, 5, 110, 250, width=1.2, size=2.5))


def rotate(deg):
    # An "F" shaped mark and the arrow of its turn.
    out = poly([(9, 17), (9, 8), (15, 8)], stroke=BLUE, width=2) + line(9, 12.5, 13.5, 12.5, stroke=BLUE, width=2)
    if deg == 90:
        out += arc_arrow(12, 12, 9, 200, 300)
    elif deg == -90:
        out += arc_arrow(12, 12, 9, -20, -120)
    else:
        out += arc_arrow(12, 12, 9, 160, 340)
    return out


def face(front, turn=0):
    # A board seen from the front (wood and grain) or the rear (the back's
    # darker face); a turn arrow where the face is worked turned.
    fill = WOOD if front else "#c99a5e"
    out = rect(3.5, 5.5, 17, 13, 1, stroke=WOOD_EDGE, fill=fill) + grain(3.5, 5.5, 17, 13)
    if not front:
        out += path("M3.5 9.5L7.5 5.5M3.5 14.5L12.5 5.5M6.5 18.5L19.5 5.5M11.5 18.5L20.5 9.5M16.5 18.5L20.5 14.5",
                    stroke=WOOD_EDGE, width=0.8)
    out += dot(12, 12, 1.8, INK if front else PAPER)
    if turn == 90:
        out += arc_arrow(12, 12, 9.5, 190, 280, color=BLUE)
    elif turn == -90:
        out += arc_arrow(12, 12, 9.5, -10, -100, color=BLUE)
    elif turn == 180:
        out += arc_arrow(12, 12, 9.5, 180, 360, color=BLUE)
    return out


def boolean(kind):
    out = ""
    if kind == "Union":
        out += path("M9 6A6 6 0 0 0 9 18A6 6 0 0 0 12 17.2A6 6 0 1 0 12 6.8A6 6 0 0 0 9 6Z", stroke=BLUE, fill=BLUE_FILL)
    elif kind == "Subtract":
        out += path("M12 6.8A6 6 0 1 0 12 17.2A6 6 0 0 1 12 6.8Z", stroke=BLUE, fill=BLUE_FILL)
        out += circle(15, 12, 6, stroke=INK, dash="1.5 1.5")
    elif kind == "Intersect":
        out += circle(9, 12, 6, stroke=INK, dash="1.5 1.5") + circle(15, 12, 6, stroke=INK, dash="1.5 1.5")
        out += path("M12 6.8A6 6 0 0 1 12 17.2A6 6 0 0 1 12 6.8Z", stroke=BLUE, fill=BLUE_FILL)
    else:  # Exclude
        out += circle(9, 12, 6, stroke=BLUE, fill=BLUE_FILL) + circle(15, 12, 6, stroke=BLUE, fill=BLUE_FILL)
        out += path("M12 6.8A6 6 0 0 1 12 17.2A6 6 0 0 1 12 6.8Z", stroke=BLUE, fill=PAPER)
    return out


def draft(kind):
    # A wall of a raised carving, straight or sloped by the draft angle.
    slope = {"None": 0, "Small": 2, "Medium": 4, "Large": 7, "Custom": 4}[kind]
    out = path("M2.5 19.5L%g 7.5L%g 7.5L21.5 19.5Z" % (6 + slope, 18 - slope), stroke=WOOD_EDGE, fill=WOOD)
    out += line(2.5, 19.5, 21.5, 19.5, stroke=INK)
    if slope:
        out += line(6, 7.5, 6, 19.5, stroke=INK, width=1, dash="1.5 1.5")
        out += path("M6 13.5A6 6 0 0 0 %g %g" % (6 + slope * 0.5, 13.5 - 0.2), stroke=BLUE, width=1.2)
    if kind == "Custom":
        out += pencil(15, 22.5, 0.75)
    return out


def feather(kind):
    # The sloped edge round a raised carving; its width grows with the setting.
    width = {"None": 0, "eighth inch": 2, "quarter inch": 4, "half inch": 7, "Custom": 4, "": 4}[kind]
    top = 8.5
    out = path("M2.5 19.5L%g %gL%g %gL21.5 19.5Z" % (2.5 + width if width else 5, top if width else top,
                                                     21.5 - width if width else 19, top), stroke=WOOD_EDGE, fill=WOOD)
    if width == 0:
        out = path("M5 19.5L5 8.5L19 8.5L19 19.5Z", stroke=WOOD_EDGE, fill=WOOD)
    out += line(2.5, 19.5, 21.5, 19.5, stroke=INK)
    if width:
        out += path("M2.5 6.5L%g 6.5" % (2.5 + width), stroke=BLUE, width=1.2) + line(2.5, 5, 2.5, 8, stroke=BLUE, width=1.2) + line(2.5 + width, 5, 2.5 + width, 8, stroke=BLUE, width=1.2)
    if kind == "Custom":
        out += pencil(14, 23, 0.75)
    return out


def bit_opt(level):
    # The bit fitted to the carving's detail: more steps, a closer fit.
    out = path("M2.5 19.5C6 19.5 7 8 12 8C17 8 18 19.5 21.5 19.5Z", stroke=WOOD_EDGE, fill=WOOD)
    out += bit(12, 1, 8, 4, "ball")
    return out + badge_number(level)


def merge(kind):
    out = rect(2.5, 14.5, 19, 6, 0.5, stroke=WOOD_EDGE, fill=WOOD)
    if kind == "None":
        out += path("M5 14.5C7 14.5 8 8 12 8C16 8 17 14.5 19 14.5", stroke=BLUE, width=W, dash="2 1.5")
        out += path("M6 14.5C8 14.5 9 10.5 12 10.5C15 10.5 16 14.5 18 14.5Z", stroke=BLUE, fill=BLUE_FILL)
    elif kind == "Additive":
        out += path("M5 14.5C7 14.5 8 8 12 8C16 8 17 14.5 19 14.5Z", stroke=BLUE, fill=BLUE_FILL)
        out += line(12, 2.5, 12, 7, stroke=GREEN, width=1.6) + line(9.8, 4.75, 14.2, 4.75, stroke=GREEN, width=1.6)
    elif kind == "Subtractive":
        out += path("M5 14.5C7 14.5 8 20 12 20C16 20 17 14.5 19 14.5Z", stroke=BLUE, fill=PAPER)
        out += line(9.8, 8, 14.2, 8, stroke=RED, width=1.6)
    else:  # additive, absolute height
        out += path("M5 14.5C7 14.5 8 8 12 8C16 8 17 14.5 19 14.5Z", stroke=BLUE, fill=BLUE_FILL)
        out += line(3, 5.5, 21, 5.5, stroke=GREEN, width=1.2, dash="2 1.5")
        out += line(12, 1.5, 12, 4, stroke=GREEN, width=1.4)
    return out


def clip(kind):
    out = rect(3.5, 3.5, 11, 11, 1, stroke=INK, fill=PAPER)
    if kind == "None":
        out += circle(15, 15, 5.5, stroke=BLUE, fill=BLUE_FILL)
    elif kind == "Inclusive":
        out += circle(15, 15, 5.5, stroke=BLUE, dash="1.5 1.5")
        out += path("M9.5 14.5L14.5 14.5L14.5 9.5A5.5 5.5 0 0 0 9.5 14.5Z", stroke=BLUE, fill=BLUE_FILL)
    else:
        out += path("M14.5 9.6A5.5 5.5 0 1 1 9.6 14.5L14.5 14.5Z", stroke=BLUE, fill=BLUE_FILL)
        out += path("M9.5 14.5L14.5 14.5L14.5 9.5", stroke=INK, dash="1.5 1.5")
    return out


def shape_tool(kind):
    if kind == "Circle":
        return circle(12, 12, 8, stroke=BLUE, fill=BLUE_FILL) + node(12, 12) + node(20, 12)
    if kind == "Oval":
        return ellipse(12, 12, 9.5, 6, stroke=BLUE, fill=BLUE_FILL) + node(2.5, 12) + node(21.5, 12)
    if kind == "Rectangle":
        return rect(2.5, 6.5, 19, 11, 0, stroke=BLUE, fill=BLUE_FILL) + node(2.5, 6.5) + node(21.5, 17.5)
    if kind == "Square":
        return rect(4.5, 4.5, 15, 15, 0, stroke=BLUE, fill=BLUE_FILL) + node(4.5, 4.5) + node(19.5, 19.5)
    if kind == "Rounded Rectangle":
        return rect(2.5, 5.5, 19, 13, 4, stroke=BLUE, fill=BLUE_FILL)
    if kind == "Scalloped Rectangle":
        return path("M6.5 5.5L17.5 5.5A4 4 0 0 0 21.5 9.5L21.5 14.5A4 4 0 0 0 17.5 18.5L6.5 18.5A4 4 0 0 0 2.5 14.5L2.5 9.5A4 4 0 0 0 6.5 5.5Z",
                    stroke=BLUE, fill=BLUE_FILL)
    if kind == "Polygon":
        pts = [(round(12 + 9 * math.cos(math.radians(-90 + 60 * i)), 2), round(12.5 + 9 * math.sin(math.radians(-90 + 60 * i)), 2)) for i in range(6)]
        return poly(pts, closed=True, stroke=BLUE, fill=BLUE_FILL) + "".join(node(x, y) for x, y in pts[::2])
    if kind == "Star":
        return poly(star_points(12, 12.8, 10, 4.2), closed=True, stroke=BLUE, fill=BLUE_FILL)
    if kind == "Gear":
        return poly(gear_path(12, 12, 10, 7.5, 8), closed=True, stroke=BLUE, fill=BLUE_FILL) + circle(12, 12, 2.8, stroke=BLUE, fill=PAPER)
    raise KeyError(kind)


def sweep(kind):
    out = board(2.5, 12.5, 19, 8)
    if kind == "Rounded":
        out += path("M5 12.5C5 6 19 6 19 12.5", stroke=BLUE, width=2.2) + path("M8 12.5C8 9 16 9 16 12.5", stroke=BLUE, width=1.2)
    elif kind == "Corner":
        out += path("M5 12.5L5 5.5L19 5.5", stroke=BLUE, width=2.2) + path("M8 12.5L8 8.5L19 8.5", stroke=BLUE, width=1.2)
    else:  # two rails and the profile swept between them
        out += path("M3.5 6C8 3 16 9 20.5 6", stroke=INK, width=1.2) + path("M3.5 11C8 8 16 14 20.5 11", stroke=INK, width=1.2)
        out += path("M12 6.2C13.8 7.5 13.8 9.8 12 11.1", stroke=BLUE, width=2)
    return out


def import_of(body):
    # What comes in, and the arrow bringing it into the board.
    return body + rect(13.5, 13.5, 9, 9, 1.5, stroke=PAPER, fill=BLUE, width=1) + arrow(15.5, 15.5, 20, 20, color=PAPER, width=1.6, size=2.6)


PICTURES = {}


def picture(name):
    def register(fn):
        PICTURES[name] = fn
        return fn
    return register


def add(name, body):
    PICTURES[name] = lambda body=body: body


# Files and the program
add("New", page() + badge_plus(17, 17))
add("Open", folder(2.5, 5.5, 18, 14, open_=True))
add("Save", rect(3.5, 3.5, 17, 17, 2, fill=BLUE_FILL, stroke=INK) + rect(7.5, 3.5, 9, 6, 0.5, fill=PAPER, stroke=INK, width=1.2)
    + rect(6.5, 13, 11, 7.5, 0.5, fill=PAPER, stroke=INK, width=1.2) + line(13.5, 5, 13.5, 8, stroke=INK, width=1.2))
add("Save As", rect(2.5, 3.5, 15, 15, 2, fill=BLUE_FILL, stroke=INK) + rect(6, 3.5, 8, 5, 0.5, fill=PAPER, stroke=INK, width=1.2)
    + rect(5.5, 12, 9, 6.5, 0.5, fill=PAPER, stroke=INK, width=1.2) + pencil(13, 22, 0.9))
add("Exit", path("M13.5 4.5L13.5 3.5L4.5 3.5L4.5 20.5L13.5 20.5L13.5 19.5", fill="none") + rect(4.5, 3.5, 6, 17, 0, fill=WOOD, stroke=WOOD_EDGE)
    + arrow(10, 12, 21, 12, color=BLUE))
add("Close", line(6, 6, 18, 18, stroke=INK, width=2) + line(18, 6, 6, 18, stroke=INK, width=2))
add("Project File", page() + rect(7.5, 11.5, 9, 6, 0.5, stroke=WOOD_EDGE, fill=WOOD) + relief(8.5, 12.5, 7, 3.5))
add("Plankwise 5 Logo", rect(2.5, 13.5, 19, 7, 1, stroke=WOOD_EDGE, fill=WOOD) + grain(2.5, 13.5, 19, 7) + bit(12, 1, 12.5, 6, "v", fill=BLUE_FILL))
add("Compile", board(2.5, 4.5, 12, 9) + relief(4, 6, 9, 6) + rect(12.5, 12.5, 9, 9, 1, stroke=INK, fill=DARK)
    + rect(14.5, 11, 5, 2, 0, stroke=INK, fill=AMBER, width=1) + arrow(6, 16, 11.5, 16, color=BLUE, width=1.8, size=3))
add("Compile G-Code", page() + path("M14 9.5A3.5 3.5 0 1 0 14 14.5L14 12.5L12 12.5", stroke=BLUE, width=1.8)
    + line(7.5, 17.5, 16.5, 17.5, width=1) + line(7.5, 6.5, 11.5, 6.5, width=1))
add("Help", circle(12, 12, 9, fill=BLUE_FILL, stroke=BLUE) + path("M9 9.5A3 3 0 1 1 12 12.5L12 14", stroke=BLUE, width=2) + dot(12, 17.2, 1.3, BLUE))
add("Account Settings", circle(10, 7.5, 4, fill=BLUE_FILL, stroke=INK) + path("M2.5 20.5C2.5 14 17.5 14 17.5 20.5", fill=BLUE_FILL)
    + poly(gear_path(18, 17.5, 4.8, 3.4, 6), closed=True, fill=GREY, stroke=INK, width=1) + circle(18, 17.5, 1.2, fill=PAPER, stroke=INK, width=1))
add("Mallowyard", path("M6.5 18.5A4.5 4.5 0 0 1 6.2 9.6A6 6 0 0 1 17.6 8.6A5 5 0 0 1 17.5 18.5Z", fill=BLUE_FILL, stroke=BLUE)
    + arrow(12, 18, 12, 10.5, color=BLUE, width=1.8, size=3))
add("Gimbelot", path("M3.5 5.5L20.5 5.5L20.5 16.5L10 16.5L5.5 20.5L6.5 16.5L3.5 16.5Z", fill=BLUE_FILL, stroke=BLUE)
    + dot(9, 10.5, 1.4, BLUE) + dot(15, 10.5, 1.4, BLUE) + path("M9 13C10.5 14.5 13.5 14.5 15 13", stroke=BLUE, width=1.2))
add("Theme Light", sun(12, 12, 4, 4))
add("Theme Dark", path("M15.5 3.5A8.5 8.5 0 1 0 20.5 16A7 7 0 0 1 15.5 3.5Z", fill=DARK, stroke=INK))
add("Undo", path("M7 9.5L16 9.5A5 5 0 0 1 16 19.5L9 19.5", stroke=INK, width=1.8) + head(4.5, 9.5, 180, 4, INK, 1.8)
    + line(4.5, 9.5, 7, 9.5, width=1.8))
add("Redo", path("M17 9.5L8 9.5A5 5 0 0 0 8 19.5L15 19.5", stroke=INK, width=1.8) + line(17, 9.5, 19.5, 9.5, width=1.8) + head(19.5, 9.5, 0, 4, INK, 1.8))
add("Cut", circle(7, 18, 3, stroke=INK) + circle(17, 18, 3, stroke=INK) + line(9, 15.8, 17, 3.5, stroke=INK) + line(15, 15.8, 7, 3.5, stroke=INK)
    + dot(12, 11.2, 1, INK))
add("Copy", rect(3.5, 3.5, 11, 13, 1, fill=PAPER) + rect(9.5, 7.5, 11, 13, 1, fill=BLUE_FILL, stroke=BLUE))
add("Paste", rect(4.5, 4.5, 13, 16, 1.5, fill=WOOD, stroke=WOOD_EDGE) + rect(8, 3, 6, 3, 1, fill=GREY, stroke=INK, width=1.2)
    + rect(10.5, 9.5, 10, 12, 1, fill=BLUE_FILL, stroke=BLUE))
add("Duplicate", rect(3.5, 3.5, 11, 11, 1, fill=BLUE_FILL, stroke=BLUE) + rect(9.5, 9.5, 11, 11, 1, fill=BLUE_FILL, stroke=BLUE) + badge_plus(17, 17))
add("Select All", rect(3.5, 3.5, 17, 17, 0, stroke=BLUE, dash="2 2") + circle(9, 9, 3, fill=BLUE_FILL, stroke=BLUE) + rect(12.5, 12.5, 5, 5, 0, fill=BLUE_FILL, stroke=BLUE))
add("Deselect", rect(3.5, 3.5, 14, 14, 0, stroke=GREY, dash="2 2") + circle(9, 9, 2.5, fill=PAPER, stroke=GREY) + badge_cross(17.5, 17.5))
add("Rename", rect(2.5, 7.5, 19, 9, 1.5, fill=PAPER) + line(6, 12, 11, 12, stroke=GREY, width=2)
    + line(14.5, 5, 14.5, 19) + line(12.5, 5, 16.5, 5, width=1.2) + line(12.5, 19, 16.5, 19, width=1.2))
add("Export", rect(3.5, 8.5, 12, 12, 1.5, fill=PAPER) + arrow(9.5, 14.5, 20.5, 3.5, color=BLUE, width=1.8, size=4))
add("Import", rect(8.5, 3.5, 12, 12, 1.5, fill=PAPER) + arrow(2.5, 20.5, 13.5, 9.5, color=BLUE, width=1.8, size=4))
add("Directory", folder())
add("Install Pattern", rect(3.5, 11.5, 17, 9, 1.5, fill=WOOD, stroke=WOOD_EDGE) + relief(6, 14, 12, 4.5) + arrow(12, 2.5, 12, 10.5, color=GREEN, width=1.8, size=3.5))
add("Libraries", rect(3.5, 4.5, 4, 15, 0.5, fill=BLUE_FILL, stroke=BLUE) + rect(8.5, 4.5, 4, 15, 0.5, fill=WOOD, stroke=WOOD_EDGE)
    + path("M13.5 6.3L17.3 5.3L21 19.8L17.2 20.8Z", fill="#d7e7c9", stroke=GREEN) + line(2.5, 20.5, 21.5, 20.5))
add("Maximize Library", rect(2.5, 3.5, 19, 17, 1, fill=PAPER) + line(8.5, 3.5, 8.5, 20.5) + arrow(11, 12, 19, 12, color=BLUE, width=1.6, size=3))
add("Minimize Library", rect(2.5, 3.5, 19, 17, 1, fill=PAPER) + line(15.5, 3.5, 15.5, 20.5) + arrow(13, 12, 5, 12, color=BLUE, width=1.6, size=3))
add("Carving List", rect(3.5, 3.5, 17, 17, 1.5, fill=PAPER) + "".join(
    rect(6, 6.5 + i * 4.5, 3, 3, 0.5, fill=(BLUE_FILL, WOOD, BLUE_FILL)[i], stroke=(BLUE, WOOD_EDGE, BLUE)[i], width=1) + line(11, 8 + i * 4.5, 18, 8 + i * 4.5, width=1.2)
    for i in range(3)))
add("Carving List Dark", rect(3.5, 3.5, 17, 17, 1.5, fill=DARK, stroke="#c9d3dc") + "".join(
    rect(6, 6.5 + i * 4.5, 3, 3, 0.5, fill=(BLUE_FILL, WOOD, BLUE_FILL)[i], stroke=(BLUE, WOOD_EDGE, BLUE)[i], width=1) + line(11, 8 + i * 4.5, 18, 8 + i * 4.5, stroke="#e2e8ee", width=1.2)
    for i in range(3)))
add("Font Previews", rect(2.5, 3.5, 19, 17, 1.5, fill=PAPER) + letter_a(4.5, 6.5, 1.1, BLUE, 2) + path("M18 12.5A2.5 2.5 0 1 0 18 16.5M18 11.5L18 17.5", stroke=INK, width=1.6))

# Editing tools of the board view
add("Selection Tool", pointer(7, 3))
add("Zoom", circle(10, 10, 6.5, fill=BLUE_FILL, stroke=INK) + line(14.8, 14.8, 20.5, 20.5, width=2.5) + line(7, 10, 13, 10, width=1.4) + line(10, 7, 10, 13, width=1.4))
add("Pan", arrow(12, 12, 12, 2.5, width=1.4, size=3) + arrow(12, 12, 12, 21.5, width=1.4, size=3) + arrow(12, 12, 2.5, 12, width=1.4, size=3) + arrow(12, 12, 21.5, 12, width=1.4, size=3) + circle(12, 12, 2.5, fill=BLUE_FILL, stroke=BLUE))
add("Rotate", arc_arrow(12, 12, 8, 120, 420, width=1.8, size=3.8) + circle(12, 12, 2, fill=BLUE_FILL, stroke=BLUE))
add("Look At Tool", eye(12, 12, 9.5, 5) + circle(12, 12, 4, stroke=BLUE, width=1.2))
add("Line Segment Tool", line(4, 19, 20, 5, stroke=BLUE, width=W) + node(4, 19) + node(20, 5))
add("Connected Lines Tool", poly([(3.5, 18), (9, 7), (15, 16), (20.5, 5)], stroke=BLUE) + node(3.5, 18) + node(9, 7) + node(15, 16) + node(20.5, 5))
add("Arc Tool", path("M3.5 18A9 9 0 0 1 20.5 18", stroke=BLUE) + node(3.5, 18) + node(20.5, 18) + dot(12, 18, 1, INK) + line(12, 18, 12, 9.2, stroke=GREY, width=1, dash="1.5 1.5"))
add("Spline Tool", path("M3 18C6 4 11 4 12 12S18 20 21 6", stroke=BLUE) + node(3, 18) + node(12, 12) + node(21, 6))
add("Smart Drawing Tool", path("M3 19C6 5 11 5 12 12S17 19 19 10", stroke=BLUE) + node(3, 19) + node(12, 12)
    + poly(star_points(19, 5, 3.8, 1.5, 4, -90), closed=True, stroke=AMBER, fill=AMBER, width=1))
add("Edit Vector", path("M3 18C5 8 12 6 19 6", stroke=BLUE) + line(3, 18, 7, 8, stroke=GREY, width=1) + dot(7, 8, 1.4, GREY)
    + line(19, 6, 14, 12, stroke=GREY, width=1) + dot(14, 12, 1.4, GREY) + node(3, 18) + node(19, 6) + pointer(13.5, 10, 0.75))
add("Edit Profile", profile_edge("cove") + pencil(12, 22, 0.9))
add("Round Corner Tool", path("M4 20L4 12A8 8 0 0 1 12 4L20 4", stroke=BLUE, width=2) + path("M4 12L4 4L12 4", stroke=GREY, width=1, dash="1.5 1.5") + node(4, 12) + node(12, 4))
for k in ("Circle", "Oval", "Rectangle", "Square", "Rounded Rectangle", "Scalloped Rectangle", "Polygon", "Star", "Gear"):
    add(k + " Tool", shape_tool(k))
add("Text Tool", text_t(6, 5, 1.5, BLUE, 2.4) + line(18.5, 9, 18.5, 20, width=1.2))
add("Trim Tool", line(3, 8, 21, 8, stroke=BLUE) + line(8, 3, 8, 21, stroke=BLUE) + line(14, 3, 14, 13, stroke=BLUE)
    + line(14, 13, 14, 21, stroke=RED, dash="1.5 1.5") + badge_cross(18.5, 18.5))
add("Shape Builder Tool", rect(3.5, 3.5, 10, 10, 0, stroke=BLUE, fill=BLUE_FILL) + circle(14, 14, 6, stroke=BLUE, fill=BLUE_FILL)
    + path("M9.2 13.5L13.5 13.5L13.5 8.2A6 6 0 0 0 9.2 13.5Z", stroke=BLUE, fill=BLUE) + pointer(14, 12, 0.7))
add("Drill Tool", bit(12, 1.5, 13, 6, "drill") + ellipse(12, 19.5, 6, 2, stroke=WOOD_EDGE, fill=WOOD) + ellipse(12, 19.5, 3, 1, stroke=INK, fill=DARK, width=1))
add("Mortise Tool", rect(2.5, 5.5, 19, 13, 1, stroke=WOOD_EDGE, fill=WOOD) + rect(6.5, 9.5, 11, 5, 2.5, stroke=INK, fill=DARK))
add("Keyhole Function", rect(2.5, 3.5, 19, 17, 1, stroke=WOOD_EDGE, fill=WOOD)
    + path("M12 5.5A3 3 0 0 1 14.5 10.2L15.5 17.5L8.5 17.5L9.5 10.2A3 3 0 0 1 12 5.5Z", stroke=INK, fill=DARK))
add("Add Vertex", poly([(3, 17), (12, 7), (21, 17)], stroke=BLUE) + node(3, 17) + node(21, 17) + node(12, 7) + badge_plus(18, 6.5))
add("Remove Vertex", poly([(3, 17), (12, 7), (21, 17)], stroke=BLUE) + node(3, 17) + node(21, 17) + node(12, 7) + badge_minus(18, 6.5))
add("Break Tool", line(3, 12, 10, 12, stroke=BLUE) + line(14, 12, 21, 12, stroke=BLUE) + node(10, 12) + node(14, 12)
    + poly([(12, 4), (10.5, 8), (13, 9), (11.5, 13)], stroke=AMBER, width=1.6))
add("Change to Line", line(4, 17, 20, 7, stroke=BLUE, width=2) + node(4, 17) + node(20, 7) + path("M4 17C4 6 14 3 20 7", stroke=GREY, width=1, dash="1.5 1.5"))
add("Change to Arc", path("M4 17A10 10 0 0 1 20 7", stroke=BLUE, width=2) + node(4, 17) + node(20, 7) + line(4, 17, 20, 7, stroke=GREY, width=1, dash="1.5 1.5"))
add("Change to Spline", path("M4 17C8 4 14 20 20 7", stroke=BLUE, width=2) + node(4, 17) + node(20, 7) + line(4, 17, 20, 7, stroke=GREY, width=1, dash="1.5 1.5"))
add("Horizontal Tool", line(3, 14, 21, 14, stroke=BLUE, width=2) + node(3, 14) + node(21, 14) + path("M9 5L9 10M15 5L15 10M9 7.5L15 7.5", stroke=INK, width=1.6))
add("Make Horizontal", PICTURES["Horizontal Tool"]())
add("Vertical Tool", line(14, 3, 14, 21, stroke=BLUE, width=2) + node(14, 3) + node(14, 21) + path("M4.5 9L7 15L9.5 9", stroke=INK, width=1.6))
add("Make Tangent", circle(10, 13, 6.5, stroke=BLUE) + line(3, 6.5, 21, 6.5, stroke=INK) + dot(10, 6.5, 1.6, BLUE))
add("Make Equal", line(3, 7, 13, 7, stroke=BLUE, width=2) + line(3, 17, 13, 17, stroke=BLUE, width=2) + line(16, 10, 21, 10, width=1.8) + line(16, 14, 21, 14, width=1.8))
add("Make Free", rect(4.5, 11.5, 12, 9, 1.5, fill=AMBER, stroke=INK) + path("M13.5 11.5L13.5 7A3.5 3.5 0 0 1 20.5 7L20.5 8.5", stroke=INK, width=1.8))
add("Set Angle", line(3.5, 19.5, 21, 19.5, stroke=BLUE, width=1.8) + line(3.5, 19.5, 17, 5, stroke=BLUE, width=1.8) + path("M12 19.5A8.5 8.5 0 0 0 9.5 13.5", stroke=INK, width=1.4))
add("Reverse Arc", path("M4 15A8 8 0 0 1 20 15", stroke=BLUE, width=1.8) + path("M4 17A8 8 0 0 0 20 17", stroke=GREY, width=1.2, dash="1.5 1.5")
    + arrow(21, 6, 21, 11, width=1.2, size=2.4) + arrow(3, 11, 3, 6, width=1.2, size=2.4))
add("Tilt Tool", path("M3.5 15.5L17 8.5L20.5 12.5L7 19.5Z", fill=WOOD, stroke=WOOD_EDGE)
    + path("M5 8A9 9 0 0 1 12 3.5", stroke=BLUE, width=1.4) + head(12, 3.5, -5, 2.8, BLUE, 1.4))
add("Warp Tool", path("M3.5 5.5C8 3.5 16 7.5 20.5 5.5L20.5 18.5C16 20.5 8 16.5 3.5 18.5Z", stroke=BLUE, fill=BLUE_FILL)
    + path("M9 4.6C10 9 8 14 9 18.7M15 6.4C14 10 16 14 15 17.6M3.5 12C8 10 16 14 20.5 12", stroke=BLUE, width=1))
add("Position Group", rect(3.5, 3.5, 13, 13, 0, stroke=BLUE, dash="2 1.5") + circle(8, 8, 2, stroke=BLUE, fill=BLUE_FILL, width=1.2)
    + rect(10, 10, 4, 4, 0, stroke=BLUE, fill=BLUE_FILL, width=1.2) + circle(17, 17, 3.5, stroke=INK, fill=PAPER) + dot(17, 17, 1.3, RED))
add("Group", rect(3.5, 3.5, 17, 17, 1, stroke=BLUE, dash="2 1.5") + circle(9, 9.5, 3.5, stroke=BLUE, fill=BLUE_FILL) + rect(11.5, 11.5, 6, 6, 0.5, stroke=BLUE, fill=BLUE_FILL))
add("Pattern Along a Path", path("M3 19C7 5 17 19 21 5", stroke=GREY, width=1.2, dash="1.5 1.5") + "".join(
    relief(x - 2.5, y - 2.5, 5, 3.5) for x, y in ((4.5, 15.5), (10, 10.5), (14.5, 14.5), (20, 8))))
add("Text Along Path", path("M3 19C7 9 17 9 21 19", stroke=GREY, width=1.2, dash="1.5 1.5") + letter_a(3.5, 7, 0.6, BLUE, 1.6) + text_t(9.7, 4, 0.55, BLUE, 1.6) + letter_a(15.5, 7, 0.6, BLUE, 1.6))
add("Remove Text along Path", path("M3 19C7 9 17 9 21 19", stroke=GREY, width=1.2, dash="1.5 1.5") + letter_a(3.5, 7, 0.6, BLUE, 1.6) + text_t(9.7, 4, 0.55, BLUE, 1.6) + badge_minus(18, 18))
add("Edit Text", text_t(3.5, 4, 1.4, BLUE, 2.4) + pencil(12, 22, 1.0))
add("Edit Cut Path", rect(3.5, 3.5, 15, 13, 3, stroke=RED, dash="2.5 1.5") + pencil(11, 22, 1.0))
add("Edit Tabs", PICTURES["Edit Cut Path"]())
add("Vector Group", rect(2.5, 3.5, 19, 17, 1, stroke=BLUE, dash="2 1.5") + path("M5 17L9 7L13 17", stroke=BLUE) + rect(14.5, 8.5, 4.5, 8, 0.5, stroke=BLUE)
    + line(6.5, 13, 11.5, 13, stroke=BLUE, width=1))
add("Pocketing", rect(2.5, 4.5, 19, 15, 1, stroke=WOOD_EDGE, fill=WOOD) + rect(5.5, 7.5, 13, 9, 1.5, stroke=INK, fill="#b98a4f")
    + path("M8 10L16 10L16 14L8 14L8 11.5L13.5 11.5", stroke=BLUE, width=1))
add("Merge Additive", merge("Additive"))
add("Merge None", merge("None"))
add("Merge Subtractive", merge("Subtractive"))
add("Additive Absolute", merge("Absolute"))
for k in ("Union", "Subtract", "Intersect", "Exclude"):
    add("Boolean " + k, boolean(k))
add("Cove Tool", profile_edge("cove"))
add("Classic Ogee Tool", profile_edge("ogee"))
add("Roman Ogee Tool", profile_edge("roman"))
add("Cove and Bead Tool", profile_edge("bead"))

# Carvings and cuts
add("Hide Pattern", relief(3, 13, 18, 7) + eye(12, 8, 7, 3.5, slashed=True))
add("Hide Cutout", rect(3.5, 11.5, 17, 9, 2.5, stroke=RED, dash="2.5 1.5") + eye(12, 8, 7, 3.5, slashed=True))
add("Make Tabs", rect(3.5, 4.5, 17, 15, 3, stroke=RED, dash="2.5 1.5") + rect(10, 2.5, 4, 4, 0, stroke=INK, fill=AMBER, width=1.2) + rect(10, 17.5, 4, 4, 0, stroke=INK, fill=AMBER, width=1.2))
add("Cut Path Tabs", PICTURES["Make Tabs"]())
add("Cut Path", rect(2.5, 4.5, 19, 15, 1, stroke=WOOD_EDGE, fill=WOOD) + rect(6.5, 8.5, 11, 7, 2, stroke=RED, width=1.8) + bit(17.5, 0.5, 9, 4, "flat"))
add("Carving Cutout", relief(6, 9, 12, 6) + rect(3.5, 5.5, 17, 13, 4, stroke=RED, dash="2.5 1.5"))
add("Edge Rout", rect(2.5, 4.5, 19, 15, 1, stroke=WOOD_EDGE, fill=WOOD) + rect(4.5, 6.5, 15, 11, 0.5, stroke=RED, dash="2.5 1.5") + bit(19.5, 0.5, 9, 4, "ball"))
add("Edge Profile", profile_edge("ogee") + bit(19, 0.5, 8, 4, "ball"))
add("Rout Profile", board(2.5, 11.5, 19, 9) + path("M2.5 11.5L8 11.5C10 11.5 10 15 12 15C14 15 14 11.5 16 11.5L21.5 11.5", stroke=BLUE, width=1.8) + bit(12, 0.5, 10, 5, "ball"))
add("Flip Cut", rect(3.5, 13.5, 17, 7, 2, stroke=RED, dash="2.5 1.5") + arrow(8, 11, 8, 3.5, color=BLUE, width=1.6, size=3) + arrow(16, 3.5, 16, 11, color=BLUE, width=1.6, size=3))
add("Flip Feather", feather("quarter inch") + arc_arrow(12, 5, 4, 200, 340, color=BLUE, width=1.4, size=2.6))
add("Floor Feather", path("M2.5 7.5L7 16.5L17 16.5L21.5 7.5", stroke=WOOD_EDGE, fill=WOOD) + line(2.5, 20.5, 21.5, 20.5, stroke=BLUE, width=1.8)
    + path("M7 16.5L9 20.5M17 16.5L15 20.5", stroke=BLUE, width=1.2))
add("Feather", feather(""))
for k in ("None", "eighth inch", "quarter inch", "half inch", "Custom"):
    add("Feather " + k, feather(k))
add("Reverse Profile", path("M2.5 11.5C8 11.5 8 4 12 4C16 4 16 11.5 21.5 11.5", stroke=BLUE, width=1.8)
    + path("M2.5 13.5C8 13.5 8 20 12 20C16 20 16 13.5 21.5 13.5", stroke=BLUE, width=1.2, dash="2 1.5"))
add("Carve Region", rect(2.5, 4.5, 19, 15, 1, stroke=WOOD_EDGE, fill=WOOD) + path("M6 8L15 7L18 12L14 17L6 15Z", stroke=BLUE, fill=BLUE_FILL)
    + path("M7 10L12 7.5M7 13.5L14.5 8.5M9 15.5L16.5 10.5M12 16L17 12.5", stroke=BLUE, width=1))
add("Carve Surfaces", board(2.5, 13.5, 19, 7) + path("M2.5 13.5C6 6 9 6 12 10S18 14 21.5 6", stroke=BLUE, width=1.8)
    + path("M2.5 16.5C6 9 9 9 12 13S18 17 21.5 9", stroke=BLUE, width=1, dash="1.5 1.5"))
add("Puffing Tool", rect(2.5, 15.5, 19, 5, 0.5, stroke=WOOD_EDGE, fill=WOOD) + path("M4 15.5C4 6 20 6 20 15.5Z", stroke=BLUE, fill=BLUE_FILL)
    + path("M8 10.5C10 9 14 9 16 10.5", stroke=PAPER, width=1.4))
add("Conform Vector", relief(2.5, 8, 19, 12, fill=WOOD, stroke=WOOD_EDGE) + path("M2.5 17.5C6 17.5 7 5.5 12 5.5C17 5.5 18 17.5 21.5 17.5", stroke=BLUE, width=1.8, dash="3 1.5"))
add("Skip_Rasters", "".join(line(3, 5 + i * 3.5, 21, 5 + i * 3.5, stroke=GREY if i % 2 else BLUE, width=1.4, dash="1.5 2" if i % 2 else None) for i in range(5))
    + badge_cross(18, 18))
add("Outline Pattern", relief(3, 8, 18, 11) + path("M2 19.5C5 19.5 6 6.5 12 6.5C18 6.5 19 19.5 22 19.5", stroke=RED, width=1.4, dash="2 1.5"))
add("Invert", relief(3, 3, 18, 8) + path("M3 13C6.6 13 7.5 21 12 21C16.5 21 17.4 13 21 13Z", stroke=BLUE, fill=PAPER) + arrow(21.5, 7, 21.5, 15, width=1.2, size=2.4))
add("Invert Pattern", PICTURES["Invert"]())
add("Make Pattern", relief(3, 8, 15, 12) + badge_plus(18, 6))
add("Extract Patterns", folder(2.5, 8.5, 13, 12) + relief(12, 3, 10, 6) + arrow(15, 15, 18, 10, color=BLUE, width=1.4, size=2.6))
add("Copy Array", "".join(rect(3.5 + i * 6, 3.5 + j * 6, 4.5, 4.5, 0.8, stroke=BLUE, fill=BLUE_FILL if (i, j) == (0, 0) else PAPER, width=1.2)
                           for i in range(3) for j in range(3)))
add("Square Board", rect(3.5, 3.5, 17, 17, 1, stroke=WOOD_EDGE, fill=WOOD) + grain(3.5, 3.5, 17, 17) + path("M3.5 9L9 9L9 3.5", stroke=BLUE, width=1.4))
add("Tiling", rect(2.5, 4.5, 19, 15, 1, stroke=WOOD_EDGE, fill=WOOD) + line(9, 4.5, 9, 19.5, stroke=BLUE, dash="2 1.5") + line(15, 4.5, 15, 19.5, stroke=BLUE, dash="2 1.5"))
add("Extrude", path("M4 17.5L14 17.5L14 10.5L4 10.5Z", stroke=BLUE, fill=BLUE_FILL) + path("M4 10.5L9 5.5L19 5.5L14 10.5M19 5.5L19 12.5L14 17.5", stroke=BLUE, fill=BLUE_FILL))
add("Revolve", path("M12 3.5L12 20.5", stroke=INK, width=1, dash="2 1.5") + path("M12 5C16 5 17 9 15 12C17 15 16 19 12 19", stroke=BLUE, width=1.8)
    + ellipse(12, 19, 7, 2, stroke=GREY, width=1.2))
add("Offset Path", rect(7.5, 7.5, 9, 9, 2, stroke=BLUE, width=1.8) + rect(3.5, 3.5, 17, 17, 5, stroke=BLUE, width=1.2, dash="2 1.5"))
add("Simplify Path", poly([(3, 16), (5, 12), (6.5, 14), (8.5, 9), (10, 11), (12, 7)], stroke=GREY, width=1.2) + path("M13 17C16 5 19 5 21 8", stroke=BLUE, width=1.8))
add("Rail Sweep", sweep("Rails"))
add("Sweep Rounded", sweep("Rounded"))
add("Sweep Corner", sweep("Corner"))

# Bits
add("Select Bit", bit(9, 2, 18, 7, "ball") + pointer(14, 10, 0.7))
add("Global Carving Bit", rect(2.5, 14.5, 19, 6, 1, stroke=WOOD_EDGE, fill=WOOD) + bit(12, 1.5, 13, 6, "ball", fill=BLUE_FILL)
    + path("M2.5 12.5L2.5 10.5L6 10.5M21.5 12.5L21.5 10.5L18 10.5", stroke=BLUE, width=1.2))
add("Individual Carving Bit", rect(2.5, 14.5, 19, 6, 1, stroke=WOOD_EDGE, fill=WOOD) + relief(5, 10.5, 14, 4) + bit(12, 0.5, 12, 5, "v", fill=BLUE_FILL))
add("Roughing Bit", poly([(2.5, 20), (5, 16), (7.5, 20), (10, 16), (12.5, 20), (15, 16), (17.5, 20), (20, 16), (21.5, 18)], stroke=WOOD_EDGE, width=1.2)
    + bit(12, 1, 13, 8, "flat", fill=GREY))
add("Auto Optimize", bit(9, 2, 17, 6, "ball") + poly(star_points(18, 7, 4.5, 1.8, 4), closed=True, stroke=AMBER, fill=AMBER, width=1)
    + poly(star_points(18.5, 16, 2.8, 1.1, 4), closed=True, stroke=AMBER, fill=AMBER, width=1))
for level, k in enumerate(("None", "Low", "Medium", "Best")):
    add("Bit Optimization " + k, bit_opt(level))
add("Design Tips", path("M8.5 15.5C6 13.5 5.5 11 5.5 9.5A6.5 6.5 0 0 1 18.5 9.5C18.5 11 18 13.5 15.5 15.5L15.5 17.5L8.5 17.5Z", stroke=INK, fill="#fbe3a6")
    + line(9, 20.5, 15, 20.5) + path("M10 12.5L12 10.5L14 12.5", stroke=AMBER, width=1.2))
for k in ("None", "Small", "Medium", "Large"):
    add("Draft " + k, draft(k))
add("Custom Draft", draft("Custom"))

# View
add("Toggle Perspective", path("M4 8L12 4L20 8L20 16L12 20L4 16Z", stroke=BLUE, fill=BLUE_FILL) + path("M4 8L12 12L20 8M12 12L12 20", stroke=BLUE))
add("Toggle View Grid", "".join(line(3.5 + i * 4.25, 3.5, 3.5 + i * 4.25, 20.5, stroke=GREY, width=1) + line(3.5, 3.5 + i * 4.25, 20.5, 3.5 + i * 4.25, stroke=GREY, width=1) for i in range(5))
    + rect(3.5, 3.5, 17, 17, 0, stroke=INK, width=1.2))
add("Snap to Grid", PICTURES["Toggle View Grid"]() + path("M11 20.5L11 15A4.5 4.5 0 0 1 20 15L20 20.5L17 20.5L17 15A1.5 1.5 0 0 0 14 15L14 20.5Z", stroke=INK, fill=RED, width=1.2)
    + rect(11, 18.5, 3, 2, 0, stroke=INK, fill=PAPER, width=1) + rect(17, 18.5, 3, 2, 0, stroke=INK, fill=PAPER, width=1))
add("Snap to Edge", rect(2.5, 2.5, 7, 19, 0.5, stroke=WOOD_EDGE, fill=WOOD) + path("M20.5 6L15 6A4.5 4.5 0 0 0 15 15L20.5 15L20.5 12L15 12A1.5 1.5 0 0 1 15 9L20.5 9Z", stroke=INK, fill=RED, width=1.2)
    + arrow(12, 18.5, 10, 18.5, width=1.2, size=2.2))
add("Toggle Control Points", path("M3 18C6 6 18 6 21 18", stroke=BLUE) + line(3, 18, 7, 5, stroke=GREY, width=1) + line(21, 18, 17, 5, stroke=GREY, width=1)
    + circle(7, 5, 1.8, stroke=INK, fill=PAPER, width=1.2) + circle(17, 5, 1.8, stroke=INK, fill=PAPER, width=1.2) + node(3, 18) + node(21, 18))
add("Toggle Non-Endpoints", path("M3 18C7 4 17 4 21 18", stroke=BLUE) + node(3, 18) + node(21, 18) + dot(7.3, 9.6, 1.6, AMBER) + dot(12, 7.5, 1.6, AMBER) + dot(16.7, 9.6, 1.6, AMBER))
add("Toggle Construction Lines", line(3, 20, 21, 4, stroke=GREY, width=1.2, dash="3 2") + line(3, 12, 21, 12, stroke=GREY, width=1.2, dash="3 2")
    + circle(12, 12, 5, stroke=BLUE, width=1.6))
add("Toggle Constraint Labels", path("M3.5 8.5L13.5 8.5L18.5 12L13.5 15.5L3.5 15.5Z", stroke=INK, fill="#fbe3a6") + circle(14, 12, 1.1, stroke=INK, width=1)
    + line(6, 12, 10, 12, width=1.2))
add("Render Quality", relief(2.5, 6, 19, 14) + poly(star_points(18.5, 5.5, 4.5, 1.9), closed=True, stroke=PAPER, fill=AMBER, width=1))
add("Preview Full Res", rect(2.5, 3.5, 19, 14, 1.5, stroke=INK, fill=BLUE_FILL) + line(8, 20.5, 16, 20.5) + line(12, 17.5, 12, 20.5)
    + "".join(line(5 + i * 2.8, 6, 5 + i * 2.8, 15, stroke=BLUE, width=0.8) for i in range(6)))
add("Preview Hi-Res", PICTURES["Preview Full Res"]())
add("Lithopane View", rect(3.5, 3.5, 12, 17, 0.5, stroke=INK, fill="#f3ece0") + path("M5.5 16.5L8.5 11L11 14L12.5 12L14 16.5Z", stroke=GREY, fill=GREY, width=1)
    + circle(19, 12, 2.3, stroke=AMBER, fill=AMBER) + line(16.5, 9, 17.5, 10, stroke=AMBER, width=1.2) + line(16.5, 15, 17.5, 14, stroke=AMBER, width=1.2))
add("Board Texture On", rect(2.5, 4.5, 19, 15, 1, stroke=WOOD_EDGE, fill=WOOD) + grain(2.5, 4.5, 19, 15))
add("Board Texture Off", rect(2.5, 4.5, 19, 15, 1, stroke=GREY, fill="#eef1f4"))
for name, (px, py) in {"Top Left": (-1, -1), "Top Center": (0, -1), "Top Right": (1, -1), "Center Left": (-1, 0),
                       "Center Right": (1, 0), "Bottom Left": (-1, 1), "Bottom Center": (0, 1), "Bottom Right": (1, 1)}.items():
    add("Lighting " + name, lighting(px * (0.72 if px and py else 1), py * (0.72 if px and py else 1)))

# Layout
add("Lock Center Horizontally", centre("H"))
add("Lock Center Vertically", centre("V"))
add("Lock Center Both", centre("B"))
add("Center Group Horizontally", centre("H", True))
add("Center Group Vertically", centre("V", True))
add("Center Group Both", centre("B", True))
for k in ("Top", "Bottom", "Left", "Right", "Center Horizontally", "Center Vertically"):
    add("Align " + k, align(k))
for k in ("Horizontally", "Diagonally", "Vertically", "All"):
    add("Mirror " + k, mirror(k))
add("Flip Horizontally", flip(False))
add("Flip Vertically", flip(True))
add("Rotate 90 Deg CW", rotate(90))
add("Rotate 90 Deg CCW", rotate(-90))
add("Rotate 180 Deg", rotate(180))
add("Lock Aspect Ratio", rect(3.5, 5.5, 9, 7, 3.5, stroke=INK, width=2) + rect(11.5, 11.5, 9, 7, 3.5, stroke=INK, width=2))
add("Unlock Aspect Ratio", path("M9 12.5L6.5 12.5A3 3 0 0 1 6.5 5.5L9.5 5.5A3 3 0 0 1 12.5 8", stroke=INK, width=2)
    + path("M15 11.5L17.5 11.5A3 3 0 0 1 17.5 18.5L14.5 18.5A3 3 0 0 1 11.5 16", stroke=INK, width=2) + line(10, 17, 8, 19.5, stroke=RED, width=1.4) + line(14, 7, 16, 4.5, stroke=RED, width=1.4))

# Faces of the board
add("Front", face(True))
add("Front 90 Deg CW", face(True, 90))
add("Front 90 Deg CCW", face(True, -90))
add("Rear", face(False))
add("Rear 90 Deg CW", face(False, 90))
add("Rear 90 Deg CCW", face(False, -90))
add("Rear 180 Deg", face(False, 180))

# Dither
add("Dither", dither("generic"))
for k in ("None", "Floyd Steinberg", "Atkinson", "Ordered", "Burkes", "Stucki", "Sierra"):
    add("Dither " + k, dither(k))

# Clip
for k in ("None", "Inclusive", "Exclusive"):
    add("Clip " + k, clip(k))

# Laser
add("Laser Settings", laser_head() + dot(12, 15, 1.6, RED) + line(3, 20, 21, 20, stroke=GREY, width=1.4) + rect(14, 18.5, 3, 3, 0.5, stroke=INK, fill=PAPER, width=1.2)
    + line(3, 20, 14, 20, stroke=BLUE, width=1.4))
add("Laser Cut", laser_head() + rect(3.5, 16.5, 17, 5, 0.5, stroke=WOOD_EDGE, fill=WOOD) + line(12, 14.5, 12, 21.5, stroke=RED, width=1.8))
add("Laser Fill", laser_head(12, 1.5) + rect(3.5, 14.5, 17, 7, 0.5, stroke=WOOD_EDGE, fill=WOOD)
    + "".join(line(5, 16 + i * 1.8, 19, 16 + i * 1.8, stroke="#6b4523", width=1) for i in range(3)))
add("Laser Dither", laser_head(12, 1.5) + rect(3.5, 14.5, 17, 7, 0.5, stroke=WOOD_EDGE, fill=WOOD)
    + dots([(6, 16.5), (9, 18.5), (12, 16.5), (15, 18.5), (18, 16.5), (6, 20), (12, 20), (18, 20)], 0.9, "#6b4523"))

# Imports
add("Import Scan", import_of(relief(2, 8, 14, 9, fill=WOOD, stroke=WOOD_EDGE) + line(2, 4, 16, 4, stroke=RED, width=1.2) + line(9, 4, 9, 7.5, stroke=RED, width=1, dash="1 1")))
add("Launch Pattern Fennimold", relief(2, 10, 16, 10, fill="#d9b8a0", stroke="#8a5a3c") + path("M13 9L20 2.5L21.5 4L15 10.5Z", stroke=INK, fill=GREY, width=1.2)
    + line(12, 10.5, 14, 8.5, width=1.8))
add("Import CO2 Dragster", import_of(path("M1.5 12.5L4 9.5L10 9.5L12.5 7L15 7L15 12.5Z", stroke=BLUE, fill=BLUE_FILL) + circle(4.5, 13, 2, stroke=INK, fill=DARK, width=1)
                                      + circle(12.5, 12.5, 2.5, stroke=INK, fill=DARK, width=1)))
add("Import STL", import_of(path("M2.5 6L8.5 3L14.5 6L14.5 13L8.5 16L2.5 13Z", stroke=BLUE, fill=BLUE_FILL) + path("M2.5 6L8.5 9L14.5 6M8.5 9L8.5 16", stroke=BLUE, width=1.2)))
add("Import STL_1", PICTURES["Import STL"]())
add("Import DXF", import_of(page(2.5, 1.5, 12, 15) + circle(7, 9, 2.5, stroke=BLUE, width=1.2) + line(4.5, 13.5, 12, 5, stroke=BLUE, width=1.2)))
add("Import SVG", import_of(page(2.5, 1.5, 12, 15) + path("M4.5 13C5.5 5 11 12 12 5", stroke=BLUE, width=1.4) + node(4.5, 13) + node(12, 5)))
add("Import Image", import_of(rect(1.5, 2.5, 14, 12, 1, stroke=INK, fill=BLUE_FILL) + path("M2.5 13.5L7 8L10 11L12 9L14.5 13.5Z", stroke=GREEN, fill="#bfe3c8", width=1.2)
                                + dot(11.5, 5.5, 1.4, AMBER)))
add("Import Tracing Image", import_of(rect(1.5, 2.5, 14, 12, 1, stroke=INK, fill="#eef1f4") + path("M3.5 12.5L7 6.5L10 10.5L12.5 7.5L14 12.5", stroke=RED, width=1.4, dash="1.8 1.2")))


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n%s\n</svg>\n' % body)


def file_name(name):
    return name.replace(" ", "_") + ".svg"


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    if not DARK_THEME:
        subprocess.run([sys.executable, os.path.abspath(__file__), "--dark"], check=True)
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith(".svg"):
            os.remove(os.path.join(OUT, old))
    entries = []
    for name in sorted(PICTURES):
        with open(os.path.join(OUT, file_name(name)), "w") as f:
            f.write(svg(PICTURES[name]()))
        entries.append('    <file alias="%s">%s/%s</file>' % (name, OUT, file_name(name)))
    if DARK_THEME:
        return
    entries += ['    <file alias="dark/%s">icons-dark/%s</file>' % (name, file_name(name)) for name in sorted(PICTURES)]
    with open("mainwindowicons.qrc", "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n%s\n  </qresource>\n</RCC>\n' % "\n".join(entries))
    print("%d pictures" % len(PICTURES))


if __name__ == "__main__":
    main()
