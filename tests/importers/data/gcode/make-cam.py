#!/usr/bin/python3
# Writes the G-code fixture of the tool and extent table test with a CAM program (Debian's
# dxf2gcode) and measures its facts with two other programs, into cam-facts.txt:
#  - the drawing: a rectangle, a circle and an arc, each on a layer of its own whose name sets
#    dxf2gcode's tool number and depths (its "MILL" layer syntax, with "_" between a word and
#    its value, as DXF layer names hold no colon) and, on two of them, names the bit; drawn
#    with ezdxf (python3-ezdxf), which also measures the drawing's extents (ezdxf.bbox, curves
#    measured on the curve). dxf2gcode cuts on the contours (no radius compensation), so these
#    are the feed moves' extents in X and Y;
#  - the G-code, written by dxf2gcode from that drawing with its default settings (in a home
#    folder of its own) but for the separator and its 3-D view (its 2-D view fails on the
#    Debian PyQt);
#  - the tools the program changes to, in order, with the comment before each, and the feed
#    moves' extents (end points and the extremes of arcs), from the canonical calls of
#    rs274, LinuxCNC's interpreter (unpacked by scripts/install-deps).
# Run from this folder: /usr/bin/python3 make-cam.py
import math
import os
import re
import shutil
import subprocess
import tempfile

import ezdxf
from ezdxf import bbox

LAYERS = [
    "MILL_1 T_1 Md_-2 Sd_-1 6mm V-bit 60deg",
    "MILL_2 T_2 Md_-1 Sd_-1 3.175mm ball nose",
    "MILL_3 T_10 Md_-3 Sd_-3",
]

doc = ezdxf.new("R2010", units=4)
m = doc.modelspace()
for name in LAYERS:
    doc.layers.add(name)
m.add_lwpolyline([(0, 0), (60, 0), (60, 40), (0, 40)], close=True, dxfattribs={"layer": LAYERS[0]})
m.add_circle((30, 20), 8, dxfattribs={"layer": LAYERS[1]})
# An arc whose top and left extremes lie between its end points: they set the box.
m.add_arc((90, 40), 15, 30, 200, dxfattribs={"layer": LAYERS[2]})
doc.saveas("cam-tools.dxf")
box = bbox.extents(ezdxf.readfile("cam-tools.dxf").modelspace(), fast=False)

with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen")
    # The first run writes the default settings.
    subprocess.run(["dxf2gcode", "-q", "-e", os.path.join(home, "first.ngc"), "cam-tools.dxf"], env=env,
                   capture_output=True)
    cfg = os.path.join(home, ".config", "dxf2gcode", "config", "config.cfg")
    text = open(cfg).read()
    text = re.sub(r"(?m)^(\s*id_float_separator\s*=).*$", r"\1 _", text)
    text = re.sub(r"(?m)^(\s*mode3d\s*=).*$", r"\1 True", text)
    open(cfg, "w").write(text)
    subprocess.run(["dxf2gcode", "-q", "-e", "cam-tools.ngc", "cam-tools.dxf"], env=env, capture_output=True)
# Its header names the time of the run: left out, so that a run again changes nothing else.
lines = [l for l in open("cam-tools.ngc").read().splitlines() if not l.startswith("(Time:")]
open("cam-tools.ngc", "w").write("\n".join(lines) + "\n")

root = os.environ.get("HB_RS274_DIR", os.path.expanduser("~/.cache/hb-rs274"))
with tempfile.TemporaryDirectory() as tmp:
    vars_ = os.path.join(tmp, "rs274.var")
    open(vars_, "w").close()
    table = os.path.join(tmp, "tools.tbl")
    open(table, "w").write("".join("T%d P%d D0.25 Z0\n" % (i, i) for i in range(1, 21)))
    env = dict(os.environ, LD_LIBRARY_PATH=root + "/usr/lib:" + root + "/usr/lib/x86_64-linux-gnu")
    run = subprocess.run([root + "/usr/bin/rs274", "-g", "-v", vars_, "-t", table, "cam-tools.ngc"],
                         env=env, capture_output=True, text=True, check=True)

tools = []
x0 = y0 = math.inf
x1 = y1 = -math.inf
z0, z1 = math.inf, -math.inf
pos = (0.0, 0.0, 0.0)


def grow(x, y):
    global x0, y0, x1, y1
    x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)


for line in run.stdout.splitlines():
    call = re.search(r"\b([A-Z_]+)\((.*)\)\s*$", line)
    if not call:
        continue
    name, args = call.group(1), [a.strip() for a in call.group(2).split(",")]
    if name == "SELECT_TOOL":
        tools.append(int(args[0]))
    elif name in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED"):
        x, y, z = (float(v) for v in args[:3])
        if name == "STRAIGHT_FEED":
            grow(pos[0], pos[1])
            grow(x, y)
            z0, z1 = min(z0, z), max(z1, z)
        pos = (x, y, z)
    elif name == "ARC_FEED":
        # first_end, second_end, first_axis, second_axis, rotation, axis_end_point, ...
        ex, ey, cx, cy, rot, ez = (float(v) for v in args[:6])
        r = math.hypot(pos[0] - cx, pos[1] - cy)
        a0 = math.atan2(pos[1] - cy, pos[0] - cx)
        a1 = math.atan2(ey - cy, ex - cx)
        ccw = int(rot) > 0
        sweep = (a1 - a0) % (2 * math.pi) if ccw else -((a0 - a1) % (2 * math.pi))
        grow(pos[0], pos[1])
        grow(ex, ey)
        for k in range(4):
            q = k * math.pi / 2
            t = ((q - a0) % (2 * math.pi)) if ccw else ((a0 - q) % (2 * math.pi))
            if 0 < t < abs(sweep):
                grow(cx + r * math.cos(q), cy + r * math.sin(q))
        z0, z1 = min(z0, ez), max(z1, ez)
        pos = (ex, ey, ez)

# The two measures of X and Y agree (to the G-code's thousandths), or the fixture is not what this script says it is.
for a, b in ((x0, box.extmin.x), (y0, box.extmin.y), (x1, box.extmax.x), (y1, box.extmax.y)):
    assert abs(a - b) < 0.01, (a, b)

facts = ["tools " + " ".join(str(t) for t in tools),
         "layers " + " | ".join(LAYERS),
         "units mm",
         "feed-extent %.3f %.3f %.3f %.3f" % (x0, y0, x1, y1),
         "feed-depth %.3f %.3f" % (z0, z1)]
open("cam-facts.txt", "w").write("\n".join(facts) + "\n")
