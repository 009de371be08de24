#!/usr/bin/env python3
# Draws the model import dialog's pictures as SVG files (the six orientation
# faces of a cube, raise, lower, level, and the aspect lock bracket) and writes
# the resource list that names them: python3 make_icons.py
import os

OUT = "icons"
INK = "#33414e"
WOOD = "#e6c08a"
WOOD_EDGE = "#a06a30"
BLUE = "#2f7fd0"
BLUE_FILL = "#cfe2f6"


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'{body}</svg>\n')


# A cube in a cabinet view on a 42 px square: front square, top and right
# faces slanted back. The chosen face is blue; hidden ones show dashed.
FRONT = [(8, 16), (28, 16), (28, 36), (8, 36)]
TOP = [(8, 16), (16, 8), (36, 8), (28, 16)]
RIGHT = [(28, 16), (36, 8), (36, 28), (28, 36)]
BACK = [(16, 8), (36, 8), (36, 28), (16, 28)]
BOTTOM = [(8, 36), (16, 28), (36, 28), (28, 36)]
LEFT = [(8, 16), (16, 8), (16, 28), (8, 36)]


def poly(points, fill, stroke, dashed=False, opacity=1.0):
    p = " ".join(f"{x},{y}" for x, y in points)
    dash = ' stroke-dasharray="2 2"' if dashed else ""
    alpha = f' fill-opacity="{opacity}"' if opacity < 1 else ""
    return (f'<polygon points="{p}" fill="{fill}"{alpha} stroke="{stroke}" stroke-width="1.5" '
            f'stroke-linejoin="round"{dash}/>')


def face_icon(chosen, hidden):
    # A face at the back shows through the see-through wood, dashed.
    body = ""
    for face in (FRONT, TOP, RIGHT):
        mine = face is chosen and not hidden
        body += poly(face, BLUE_FILL if mine else WOOD, BLUE if mine else WOOD_EDGE,
                     opacity=0.45 if hidden else 1.0)
    if hidden:
        body += poly(chosen, BLUE_FILL, BLUE, dashed=True, opacity=0.8)
    return svg(42, 42, body)


def arrow(up):
    y0, y1 = (26, 6) if up else (6, 26)
    tip = -1 if up else 1
    return svg(32, 32,
               f'<line x1="16" y1="{y0}" x2="16" y2="{y1}" stroke="{BLUE}" stroke-width="3" stroke-linecap="round"/>'
               f'<polyline points="9,{y1 - 7 * tip} 16,{y1} 23,{y1 - 7 * tip}" fill="none" stroke="{BLUE}" '
               f'stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>'
               f'<line x1="6" y1="29" x2="26" y2="29" stroke="{WOOD_EDGE}" stroke-width="2"/>')


LEVEL = svg(32, 32,
            f'<line x1="5" y1="16" x2="27" y2="16" stroke="{INK}" stroke-width="2" stroke-linecap="round"/>'
            f'<circle cx="16" cy="16" r="4" fill="{BLUE_FILL}" stroke="{BLUE}" stroke-width="2"/>')


def bracket(locked):
    # A bracket joining the width and height rows with a padlock on it.
    shackle = "M10,15 v-4 a4,4 0 0 1 8,0 v4" if locked else "M10,15 v-4 a4,4 0 0 1 8,0 v-2"
    return svg(28, 34,
               f'<polyline points="2,3 8,3 8,31 2,31" fill="none" stroke="{INK}" stroke-width="1.5"/>'
               f'<path d="{shackle}" fill="none" stroke="{INK}" stroke-width="1.8"/>'
               f'<rect x="8" y="15" width="12" height="9" rx="1.5" fill="{WOOD if locked else BLUE_FILL}" '
               f'stroke="{INK}" stroke-width="1.5"/>')


ICONS = {
    "Front face": face_icon(FRONT, False),
    "Top face": face_icon(TOP, False),
    "Back face": face_icon(BACK, True),
    "Bottom face": face_icon(BOTTOM, True),
    "Left face": face_icon(LEFT, True),
    "Right face": face_icon(RIGHT, False),
    "Raise": arrow(True),
    "Lower": arrow(False),
    "Set tilt to zero": LEVEL,
    "Lock aspect ratio-bracket": bracket(True),
    "Unlock aspect ratio-bracket": bracket(False),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, OUT), exist_ok=True)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', "<qresource>"]
    for name, text in ICONS.items():
        file = name.replace(" ", "_") + ".svg"
        with open(os.path.join(here, OUT, file), "w") as f:
            f.write(text)
        lines.append(f'    <file alias="{name}">{OUT}/{file}</file>')
    lines += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(here, "meshdialogs.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
