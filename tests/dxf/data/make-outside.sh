#!/bin/sh
# Writes the DXF drawings that other programs made of two small signs, for the reader's
# table test, and the facts ezdxf measures about them into outside-facts.txt.
#  - pstoedit (with ghostscript) converts a PostScript sign to DXF in its R12 form ("dxf")
#    and its R14 form ("dxf_14"): a frame and a triangle that return to their start before
#    closing, three dots drawn as a line from a point to itself, a circle;
#  - Inkscape's command-line export writes an SVG sign as its R12 and its R14 DXF (the
#    "Desktop Cutting Plotter" output), with the same kinds of shapes;
#  - ezdxf writes one drawing of entities without extent (a zero-length line, a zero-radius
#    arc and circle, a one-point polyline, one more zero-length line in a block inserted
#    twice), and one of solids: one in a block that is inserted, one in a block nothing
#    inserts, as the arrow-head blocks of the R14 writers above are.
# Needs: apt-get install pstoedit ghostscript inkscape python3-ezdxf (Inkscape's DXF
# outputs run on python3-lxml, python3-numpy and python3-cssselect).
# Run from this folder: sh make-outside.sh
set -e
export PATH=/usr/bin:/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work"

cat > "$work/sign.ps" <<'PS'
%!PS-Adobe-3.0
%%BoundingBox: 0 0 300 200
1 setlinewidth
20 20 moveto 280 20 lineto 280 180 lineto 20 180 lineto 20 20 lineto closepath stroke
60 60 moveto 140 60 lineto 100 130 lineto 60 60 lineto closepath stroke
1 setlinecap
180 60 moveto 180 60 lineto stroke
200 60 moveto 200 60 lineto stroke
220 60 moveto 220 60 lineto stroke
220 120 30 0 360 arc closepath stroke
showpage
PS
pstoedit -q -f dxf "$work/sign.ps" pstoedit-r12.dxf
pstoedit -q -f dxf_14 "$work/sign.ps" pstoedit-r14.dxf

cat > "$work/sign.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="120mm" height="80mm" viewBox="0 0 120 80">
  <path d="M 10 10 H 110 V 70 H 10 V 10 Z" fill="none" stroke="black"/>
  <path d="M 30 30 L 50 30 L 40 50 L 30 30 Z" fill="none" stroke="black"/>
  <path d="M 60 30 C 70 20 90 20 100 30 L 60 30 Z" fill="none" stroke="black"/>
  <circle cx="80" cy="55" r="8" fill="none" stroke="black"/>
  <path d="M 20 60 L 20 60" fill="none" stroke="black" stroke-linecap="round"/>
</svg>
SVG
inkscape "$work/sign.svg" --export-extension=org.inkscape.output.dxf_twelve --export-filename=inkscape-r12.dxf \
    2>/dev/null
inkscape "$work/sign.svg" --export-extension=org.ekips.output.dxf_outlines --export-filename=inkscape-r14.dxf \
    2>/dev/null

/usr/bin/python3 - <<'PY'
import ezdxf
from ezdxf import path
from ezdxf.math import BoundingBox

doc = ezdxf.new("R2010", units=4)
m = doc.modelspace()
m.add_line((0, 0), (60, 0))
m.add_circle((30, 20), 10)
m.add_line((70, 5), (70, 5))
m.add_arc((80, 10), 0, 0, 90)
m.add_circle((90, 10), 0)
m.add_lwpolyline([(100, 10)])
dot = doc.blocks.new("DOT")
dot.add_line((0, 0), (0, 0))
dot.add_line((0, 0), (5, 0))
m.add_blockref("DOT", (0, 40))
m.add_blockref("DOT", (20, 40))
doc.saveas("no-extent.dxf")

doc = ezdxf.new("R2010", units=4)
m = doc.modelspace()
m.add_line((0, 0), (40, 0))
tip = doc.blocks.new("TIP")
tip.add_solid([(0, 0), (4, 1), (4, -1)])
unused = doc.blocks.new("_UNUSED_ARROW")
unused.add_solid([(0, 0), (3, 1), (3, -1)])
unused.add_text("A")
m.add_blockref("TIP", (40, 0))
doc.saveas("inserted-solid.dxf")

doc = ezdxf.new("R2010", units=4)
m = doc.modelspace()
m.add_line((0, 0), (40, 0))
m.add_lwpolyline([(0, 10), (40, 10), (40, 30)])
unused = doc.blocks.new("_UNUSED_ARROW")
unused.add_solid([(0, 0), (3, 1), (3, -1)])
doc.saveas("unused-solid.dxf")

READ = {"LINE", "ARC", "CIRCLE", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE"}


def placed(entities):
    # Entities as the drawing places them: each entity of a block once per copy.
    for e in entities:
        if e.dxftype() == "INSERT":
            for copy in e.multi_insert():
                yield from placed(copy.virtual_entities())
        else:
            yield e


def without_extent(e):
    t = e.dxftype()
    if t == "LINE":
        return e.dxf.start.x == e.dxf.end.x and e.dxf.start.y == e.dxf.end.y
    if t in ("ARC", "CIRCLE"):
        return e.dxf.radius == 0
    if t in ("LWPOLYLINE", "POLYLINE"):
        points = [(p[0], p[1]) for p in e.points()] if t == "POLYLINE" else [(p[0], p[1]) for p in e]
        return len(set(points)) <= 1
    return False


facts = []
for name in ("pstoedit-r12.dxf", "pstoedit-r14.dxf", "inkscape-r12.dxf", "inkscape-r14.dxf", "no-extent.dxf",
             "inserted-solid.dxf", "unused-solid.dxf"):
    doc = ezdxf.readfile(name)
    every = list(placed(doc.modelspace()))
    drawn = [e for e in every if e.dxftype() in READ]
    none = [e for e in drawn if without_extent(e)]
    # The box of the centre lines of what has an extent (a polyline's width is not drawn).
    box = BoundingBox()
    for e in drawn:
        if not without_extent(e):
            box.extend(path.make_path(e).flattening(0.001))
    # The centres of the circles with extent, from the box's left edge and down from its top.
    centres = sorted((round(e.dxf.center.x - box.extmin.x, 3), round(box.extmax.y - e.dxf.center.y, 3))
                     for e in drawn if e.dxftype() == "CIRCLE" and not without_extent(e))
    unread = sorted({e.dxftype() for e in every if e.dxftype() not in READ})
    facts.append("%s entities %d size %.3f %.3f centres %s without-extent %d unread %s" % (
        name, len(every), box.size.x, box.size.y, " ".join("%.3f,%.3f" % c for c in centres) if centres else "-",
        len(none), ",".join(unread) if unread else "-"))
open("outside-facts.txt", "w").write("\n".join(facts) + "\n")
PY
