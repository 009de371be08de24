#!/usr/bin/env python3
# Draws the slicing wizard's pictures as SVG files (orientation turns, tilt
# and spin steps, plane moves, the slice and rotary switches, the two-sided
# marks) and writes the resource list that names them: python3 make_icons.py
import math
import os

OUT = "icons"
INK = "#33414e"
WOOD = "#e6c08a"
WOOD_EDGE = "#a06a30"
BLUE = "#2f7fd0"
RED = "#c8402c"


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'{body}</svg>\n')


def text(x, y, s, size=11, color=INK):
    return (f'<text x="{x}" y="{y}" font-family="sans-serif" font-size="{size}" font-weight="bold" '
            f'fill="{color}" text-anchor="middle">{s}</text>')


def block(x, y, w, h):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{WOOD}" stroke="{WOOD_EDGE}" stroke-width="1.5"/>'


def arrow_line(x0, y0, x1, y1, color=BLUE, width=3):
    a = math.atan2(y1 - y0, x1 - x0)
    hx1, hy1 = x1 - 6 * math.cos(a - 0.5), y1 - 6 * math.sin(a - 0.5)
    hx2, hy2 = x1 - 6 * math.cos(a + 0.5), y1 - 6 * math.sin(a + 0.5)
    return (f'<line x1="{x0}" y1="{y0}" x2="{x1}" y2="{y1}" stroke="{color}" stroke-width="{width}" '
            f'stroke-linecap="round"/>'
            f'<polyline points="{hx1:.1f},{hy1:.1f} {x1},{y1} {hx2:.1f},{hy2:.1f}" fill="none" stroke="{color}" '
            f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"/>')


def arc_arrow(cx, cy, r, a0, a1, color=BLUE):
    # An arc from angle a0 to a1 (degrees, counter-clockwise on screen when a1 < a0) with a head at a1.
    p0 = (cx + r * math.cos(math.radians(a0)), cy - r * math.sin(math.radians(a0)))
    p1 = (cx + r * math.cos(math.radians(a1)), cy - r * math.sin(math.radians(a1)))
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 0 if a1 > a0 else 1
    t = math.radians(a1 + (90 if a1 > a0 else -90))
    tip = p1
    back = (tip[0] - 6 * math.cos(t), tip[1] + 6 * math.sin(t))
    n = (math.cos(math.radians(a1)), -math.sin(math.radians(a1)))
    h1 = (back[0] + 4 * n[0], back[1] + 4 * n[1])
    h2 = (back[0] - 4 * n[0], back[1] - 4 * n[1])
    return (f'<path d="M{p0[0]:.1f},{p0[1]:.1f} A{r},{r} 0 {large} {sweep} {p1[0]:.1f},{p1[1]:.1f}" fill="none" '
            f'stroke="{color}" stroke-width="3" stroke-linecap="round"/>'
            f'<polygon points="{tip[0]:.1f},{tip[1]:.1f} {h1[0]:.1f},{h1[1]:.1f} {h2[0]:.1f},{h2[1]:.1f}" '
            f'fill="{color}"/>')


def turn(axis, ccw):
    body = block(10, 10, 12, 12) + arc_arrow(16, 16, 12, 200 if ccw else -20, 20 if ccw else 160)
    return svg(32, 32, body + text(27, 30, axis, 8))


def tilt(up, step):
    y0, y1 = (24, 8) if up else (8, 24)
    return svg(32, 24, f'<line x1="2" y1="16" x2="30" y2="{12 if up else 20}" stroke="{WOOD_EDGE}" stroke-width="2"/>'
               + arrow_line(8, y0, 8, y1) + text(22, 12 if up else 22, step, 10))


def spin(ccw, step):
    return svg(24, 24, arc_arrow(12, 12, 8, 330 if ccw else 210, 90) + text(12, 15, step, 8))


def angle(label, w=32, h=20):
    return svg(w, h, f'<line x1="3" y1="{h - 3}" x2="{w - 3}" y2="{h - 3}" stroke="{INK}" stroke-width="2"/>'
               + text(w / 2, h - 6, label, 10, BLUE))


def slide(edge, forward):
    x0, x1 = (22, 6) if forward else (6, 22)
    body = f'<rect x="10" y="4" width="8" height="16" fill="{WOOD}" stroke="{WOOD_EDGE}"/>'
    if edge:
        xe = 3 if forward else 25
        body += f'<line x1="{xe}" y1="3" x2="{xe}" y2="21" stroke="{RED}" stroke-width="3"/>'
    return svg(28, 24, body + arrow_line(x0, 12, x1, 12))


def two_sided(checked):
    body = (f'<rect x="2" y="2" width="16" height="16" rx="2" fill="white" stroke="{INK}" stroke-width="1.5"/>'
            f'<rect x="5" y="5" width="10" height="4" fill="{WOOD}"/><rect x="5" y="11" width="10" height="4" '
            f'fill="{WOOD_EDGE}"/>')
    if checked:
        body += f'<polyline points="4,10 8,15 17,4" fill="none" stroke="{BLUE}" stroke-width="2.5"/>'
    return svg(20, 20, body)


SLICE = svg(50, 50, block(8, 14, 34, 26) + f'<line x1="4" y1="22" x2="46" y2="22" stroke="{RED}" '
            f'stroke-width="3" stroke-dasharray="5 3"/>' + arrow_line(25, 12, 25, 2, RED))
ROTARY = svg(50, 50, f'<ellipse cx="25" cy="25" rx="18" ry="10" fill="{WOOD}" stroke="{WOOD_EDGE}" '
             f'stroke-width="2"/><line x1="2" y1="25" x2="48" y2="25" stroke="{INK}" stroke-width="2"/>'
             + arc_arrow(25, 25, 16, 150, 30))
PLANAR = svg(50, 50, block(6, 18, 38, 14) + arrow_line(25, 4, 25, 16, INK))
EXPORT_ROTARY = svg(50, 50, f'<ellipse cx="22" cy="28" rx="16" ry="9" fill="{WOOD}" stroke="{WOOD_EDGE}" '
                    f'stroke-width="2"/>' + arrow_line(30, 14, 46, 4, BLUE))
FULL_DEPTH = svg(32, 32, block(4, 6, 24, 20) + arrow_line(16, 2, 16, 28, RED))
FLIP_SLICE = svg(32, 32, block(6, 10, 20, 10) + arc_arrow(16, 16, 13, 200, -20))
FLIP_MODEL = svg(32, 32, block(9, 9, 14, 14) + arc_arrow(16, 16, 13, 250, 110))
RESET = svg(106, 34, f'<rect x="1" y="1" width="104" height="32" rx="4" fill="white" stroke="{INK}"/>'
            + arc_arrow(17, 17, 9, 300, 60) + text(64, 21, "Reset Axes", 11))
LOCK = svg(29, 81, f'<polyline points="4,8 16,8 16,73 4,73" fill="none" stroke="{INK}" stroke-width="2"/>'
           f'<rect x="14" y="34" width="12" height="12" rx="2" fill="{BLUE}"/>'
           f'<path d="M16,34 v-4 a4,4 0 0 1 8,0 v4" fill="none" stroke="{BLUE}" stroke-width="2"/>')
# X and Y bracketed together under the padlock, Z on its own.
XY_LOCK = svg(29, 81, f'<polyline points="4,8 16,8 16,46 4,46" fill="none" stroke="{INK}" stroke-width="2"/>'
              f'<line x1="4" y1="73" x2="12" y2="73" stroke="{INK}" stroke-width="2"/>'
              f'<rect x="14" y="21" width="12" height="12" rx="2" fill="{BLUE}"/>'
              f'<path d="M16,21 v-4 a4,4 0 0 1 8,0 v4" fill="none" stroke="{BLUE}" stroke-width="2"/>')
# Three loose axes and the padlock's shackle swung open.
NONE_LOCK = svg(29, 81, ''.join(f'<line x1="4" y1="{y}" x2="12" y2="{y}" stroke="{INK}" stroke-width="2"/>'
                                for y in (8, 40, 73))
                + f'<rect x="14" y="34" width="12" height="12" rx="2" fill="{BLUE}"/>'
                f'<path d="M24,34 v-4 a4,4 0 0 0 -8,0 v-3" fill="none" stroke="{BLUE}" stroke-width="2"/>')
DEFAULT_SLICE = svg(12, 12, f'<rect x="1" y="3" width="10" height="6" fill="{WOOD}" stroke="{WOOD_EDGE}"/>')
CENTER = svg(24, 24, f'<line x1="12" y1="2" x2="12" y2="22" stroke="{RED}" stroke-width="2"/>'
             f'<circle cx="12" cy="12" r="4" fill="none" stroke="{BLUE}" stroke-width="2"/>')

def splash(w, h, title, dragster):
    # The start screen's background: a board with its grain, the title, and a
    # body on it (a rocket for slicing, a dragster's side for the racer).
    grain = ''.join(f'<path d="M0,{y} C{w / 3:.0f},{y - 8} {2 * w / 3:.0f},{y + 8} {w},{y}" fill="none" '
                    f'stroke="{WOOD_EDGE}" stroke-opacity="0.25" stroke-width="2"/>' for y in range(20, h, 26))
    if dragster:
        body = (f'<path d="M40,410 L40,388 L300,372 L420,350 L510,350 L510,410 Z" fill="{WOOD_EDGE}" '
                f'fill-opacity="0.55"/><circle cx="100" cy="400" r="18" fill="{INK}"/>'
                f'<circle cx="460" cy="400" r="18" fill="{INK}"/>')
    else:
        body = (f'<path d="M470,400 L470,250 Q470,205 490,190 Q510,205 510,250 L510,400 Z" fill="{WOOD_EDGE}" '
                f'fill-opacity="0.55"/><line x1="450" y1="330" x2="530" y2="330" stroke="{RED}" stroke-width="3" '
                f'stroke-dasharray="8,5"/>')
    return svg(w, h, f'<rect width="{w}" height="{h}" fill="{WOOD}"/>' + grain + body +
               f'<rect x="0" y="0" width="{w}" height="70" fill="{INK}"/>' + text(w / 2, 46, title, 28, "white"))


def start_button(label, hover):
    fill = BLUE if hover else "white"
    ink = "white" if hover else INK
    return svg(300, 56, f'<rect x="2" y="2" width="296" height="52" rx="12" fill="{fill}" stroke="{INK}" '
                         f'stroke-width="3"/>' + text(150, 36, label, 22, ink))


CLOSE = svg(30, 30, f'<circle cx="15" cy="15" r="13" fill="white" stroke="{INK}" stroke-width="2"/>'
                    f'<path d="M9,9 L21,21 M21,9 L9,21" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>')

ICONS = {
    "STL_Splashscreen": splash(552, 451, "3D Model Slicer", False),
    "CO2 Dragster Splash": splash(551, 451, "CO2 Dragster", True),
    "Import STL Button": start_button("Import Model", False),
    "Import STL Hover": start_button("Import Model", True),
    "Resume Session Button": start_button("Resume Session", False),
    "Resume Session Hover": start_button("Resume Session", True),
    "Open Sample Button": start_button("Open Sample", False),
    "Open Sample Hover": start_button("Open Sample", True),
    "Watch Tutorials Button": start_button("Watch Tutorials", False),
    "Watch Tutorials Hover": start_button("Watch Tutorials", True),
    "Rotate up 90 about Y": turn("X", True),
    "Rotate down 90 about Y": turn("X", False),
    "Rotate left 90 about Y": turn("Y", True),
    "Rotate right 90 about Y": turn("Y", False),
    "Rotate left 90 about Z": turn("Z", True),
    "Rotate right 90 about Z": turn("Z", False),
    "Flip to other side of Model": FLIP_MODEL,
    "Reset the rotation": RESET,
    "All Locked": LOCK,
    "XY Locked": XY_LOCK,
    "None Locked": NONE_LOCK,
    "Spin Tilt 90": angle("90"),
    "Spin Tilt 45": angle("45"),
    "Spin 180": angle("180", 28, 20),
    "Tilt up 1 ": tilt(True, "1"),
    "Tilt up 7": tilt(True, "7"),
    "Tilt down 1": tilt(False, "1"),
    "Tilt down 7": tilt(False, "7"),
    "Set Default Slice": DEFAULT_SLICE,
    "Slide front edge": slide(True, True),
    "Slide front": slide(False, True),
    "Slide back": slide(False, False),
    "Slide back edge": slide(True, False),
    "Set spin to zero Center": CENTER,
    "Spin CCW 1": spin(True, "1"),
    "Spin CCW 7": spin(True, "7"),
    "Spin CW 1": spin(False, "1"),
    "Spin CW 7": spin(False, "7"),
    "Slice Model": SLICE,
    "Rotary Mode": ROTARY,
    "Planer Mode": PLANAR,
    "Export Rotary": EXPORT_ROTARY,
    "Carve to full depth": FULL_DEPTH,
    "Flip Slice": FLIP_SLICE,
    "Double-Sided-Checked": two_sided(True),
    "Double-Sided-Unchecked": two_sided(False),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, OUT), exist_ok=True)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', "<qresource>"]
    for name, body in ICONS.items():
        file = name.strip().replace(" ", "_") + ".svg"
        with open(os.path.join(here, OUT, file), "w") as f:
            f.write(body)
        lines.append(f'    <file alias="{name}">{OUT}/{file}</file>')
    lines += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(here, "slicer.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
