#!/usr/bin/python3
# Writes the DXF drawings of the reader's table test with ezdxf (python3-ezdxf) and the facts
# ezdxf itself measures about them into drawings-facts.txt, one line per file: the number of
# entities the drawing places (each entity of a block once per copy of the block), the width
# and height of its extents once every insert is exploded into ezdxf's virtual entities
# (ezdxf.bbox, curves measured on the curve), and the centres of its circles (ellipses where
# a block is scaled unevenly), measured from the box's left edge and down from its top edge.
# Run from this folder: /usr/bin/python3 make-drawings.py
import math
import ezdxf
from ezdxf import bbox

FACTS = []


def add_part(doc):
    # A block whose base point is not its origin: a line, a half circle arc, a circle and a
    # light-weight polyline with one bulged segment.
    part = doc.blocks.new("PART", base_point=(10, 5))
    part.add_line((10, 5), (40, 5))
    part.add_arc((25, 5), 15, 0, 180)
    part.add_circle((18, 12), 3, dxfattribs={"layer": "HOLES"})
    points = [(10, 5, 0, 0, 0), (10, 0, 0, 0, 0.5), (40, 0, 0, 0, 0), (40, 5, 0, 0, 0)]
    if doc.dxfversion == "AC1009":
        part.add_polyline2d(points, format="xyseb")  # R12 has no light-weight polyline
    else:
        part.add_lwpolyline(points, format="xyseb")
    return part


def exploded(entities):
    for e in entities:
        if e.dxftype() == "INSERT":
            for copy in e.multi_insert():
                yield from exploded(copy.virtual_entities())
        else:
            yield e


def placed(doc, entities):
    # Entities as the drawing places them: each entity of a block once per copy of the block.
    n = 0
    for e in entities:
        if e.dxftype() == "INSERT":
            copies = e.dxf.column_count * e.dxf.row_count
            n += copies * placed(doc, doc.blocks[e.dxf.name])
        else:
            n += 1
    return n


def record(name, doc):
    path = name + ".dxf"
    doc.saveas(path)
    # Read back what was written, as a reader would.
    back = ezdxf.readfile(path)
    msp = back.modelspace()
    flat = list(exploded(msp))
    box = bbox.extents(flat, fast=False)
    centres = []
    for e in flat:
        if e.dxftype() in ("CIRCLE", "ELLIPSE") and (e.dxf.layer == "HOLES" or e.dxftype() == "CIRCLE"):
            c = e.dxf.center
            if e.dxftype() == "CIRCLE":
                c = e.ocs().to_wcs(c)
            centres.append((round(c.x - box.extmin.x, 3), round(box.extmax.y - c.y, 3)))
    centres.sort()
    FACTS.append("%s entities %d size %.3f %.3f centres %s" % (
        path, placed(back, msp), box.size.x, box.size.y,
        " ".join("%.3f,%.3f" % c for c in centres) if centres else "-"))


def blocks(name, version, place):
    doc = ezdxf.new(version, units=4)
    add_part(doc)
    place(doc, doc.modelspace())
    record(name, doc)


blocks("block-plain", "R2010", lambda d, m: m.add_blockref("PART", (0, 0)))
blocks("block-scaled", "R2010", lambda d, m: m.add_blockref("PART", (100, 50), dxfattribs={"xscale": 2, "yscale": 0.5}))
blocks("block-rotated", "R2010", lambda d, m: m.add_blockref("PART", (20, 30), dxfattribs={"rotation": 30, "xscale": 1.5, "yscale": 1.5}))
blocks("block-mirrored", "R2010", lambda d, m: m.add_blockref("PART", (0, 0), dxfattribs={"xscale": -1}))
blocks("block-array", "R2010", lambda d, m: m.add_blockref("PART", (0, 0), dxfattribs={"rotation": 10}).grid(size=(2, 3), spacing=(30, 50)))


def nested(d, m):
    pair = d.blocks.new("PAIR")
    pair.add_blockref("PART", (0, 0))
    pair.add_blockref("PART", (60, 0), dxfattribs={"rotation": 90})
    m.add_blockref("PAIR", (10, 10), dxfattribs={"rotation": 45, "xscale": 0.5, "yscale": 0.5})
    m.add_line((0, 0), (50, 0))


blocks("block-nested", "R2010", nested)
blocks("block-nested-r12", "R12", nested)


def plain(version):
    doc = ezdxf.new(version, units=4)
    m = doc.modelspace()
    m.add_line((0, 0), (80, 0))
    m.add_arc((40, 0), 40, 0, 90)
    m.add_circle((20, 20), 5)
    return doc


record("plain-r12", plain("R12"))
record("plain-2010", plain("R2010"))

doc = ezdxf.new("R2010", units=4)
# An open cubic spline whose control polygon reaches twice as high as the curve.
doc.modelspace().add_open_spline([(0, 0), (40, 80.9), (85, -20), (130, 60), (170, 10)], degree=3)
record("spline", doc)

# Content the reader does not take: a hatch, and a spline given by fit points only.
doc = ezdxf.new("R2010", units=4)
m = doc.modelspace()
m.add_line((0, 0), (30, 0))
hatch = m.add_hatch()
hatch.paths.add_polyline_path([(0, 10), (20, 10), (20, 30), (0, 30)], is_closed=True)
record("hatch", doc)
doc = ezdxf.new("R2010", units=4)
m = doc.modelspace()
m.add_line((0, 0), (30, 0))
m.add_spline([(0, 0), (10, 20), (30, 5)])
record("fit-spline", doc)

# Entities drawn in their own object coordinate systems: seen from below (extrusion
# (0, 0, -1)) they lie in the XY plane, mirrored; about a tilted extrusion they lie in a
# tilted plane, and their extents are measured as seen from above (ezdxf's box in x and y).
def ocs_drawing(extrusion, near_z):
    doc = ezdxf.new("R2010", units=4)
    m = doc.modelspace()
    m.add_line((0, 0), (60, 0))
    a = {"extrusion": extrusion}
    m.add_circle((20, 30), 6, dxfattribs=a)
    m.add_arc((-10, 40), 12, 20, 160, dxfattribs=a)
    m.add_lwpolyline([(0, 50, 0, 0, 0), (30, 50, 0, 0, 0.4), (30, 70, 0, 0, 0)],
                     format="xyseb", dxfattribs=dict(a, elevation=3)).closed = True
    # An ellipse's centre and axis are in world coordinates; the extrusion gives its minor
    # axis, a quarter turn from the major one about it.
    major = ezdxf.math.OCS(extrusion).to_wcs(ezdxf.math.Vec3.from_deg_angle(25, 15))
    m.add_ellipse((40, 20, 0), major_axis=major, ratio=0.5, start_param=0.3, end_param=4.0,
                  dxfattribs=a)
    m.add_ellipse((70, 60, 0), major_axis=major, ratio=0.4, dxfattribs=dict(a, layer="HOLES"))
    # Near the z axis the arbitrary axis algorithm takes its x axis from the world's y axis.
    m.add_circle((50, 50), 4, dxfattribs={"extrusion": near_z})
    return doc


record("ocs-flipped", ocs_drawing((0, 0, -1), (0, 0, -1)))
record("ocs-tilted", ocs_drawing((1, 2, 2), (0.01, -0.012, 1)))

# A row of twelve pegs under two holes: more lines than one digit counts, each on its own
# (no two touch), so that a list of the drawing's shapes shows Line10 to Line12.
doc = ezdxf.new("R2010", units=4)
m = doc.modelspace()
for i in range(12):
    m.add_line((10 * i, 0), (10 * i, 30))
m.add_circle((25, 45), 4)
m.add_circle((85, 45), 4)
record("pegs", doc)

# A drawing cut short in the middle of its fourth line: the first three lines are whole.
doc = ezdxf.new("R12", units=4)
m = doc.modelspace()
for i in range(5):
    m.add_line((0, 10 * i), (50, 10 * i + 5))
doc.saveas("lines-r12.dxf")
text = open("lines-r12.dxf", "rb").read()
starts = []
at = text.find(b"ENTITIES")
while True:
    at = text.find(b"\nLINE", at + 1)
    if at < 0:
        break
    starts.append(at)
cut = starts[3] + (starts[4] - starts[3]) // 2
open("truncated-r12.dxf", "wb").write(text[:cut])
import os
os.remove("lines-r12.dxf")
FACTS.append("truncated-r12.dxf whole-lines-before-cut 3 lines-written 5")

open("drawings-facts.txt", "w").write("\n".join(FACTS) + "\n")
