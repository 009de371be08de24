#!/usr/bin/env python3
# Draws the DXF workspace's pictures as SVG files (the start screen's
# background and buttons, the board and view tool buttons) and writes the
# resource list that names them: python3 make_pictures.py
import os

OUT = "pictures"
INK = "#33414e"
WOOD = "#e6c08a"
WOOD_EDGE = "#a06a30"
BLUE = "#2f7fd0"
RED = "#c8402c"
GREEN = "#3a9a4a"


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'{body}</svg>\n')


def text(x, y, s, size=11, color=INK):
    return (f'<text x="{x}" y="{y}" font-family="sans-serif" font-size="{size}" font-weight="bold" '
            f'fill="{color}" text-anchor="middle">{s}</text>')


def board(x, y, w, h, dashed=False):
    dash = ' stroke-dasharray="3,2"' if dashed else ''
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{WOOD}" stroke="{WOOD_EDGE}" '
            f'stroke-width="2"{dash}/>')


def magnifier(inner):
    # A lens over what it zooms to, with its handle to the lower right.
    return svg(32, 32, inner + f'<circle cx="13" cy="13" r="10" fill="none" stroke="{INK}" stroke-width="3"/>'
               f'<line x1="20" y1="20" x2="29" y2="29" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')


def arrow(left):
    pts = "22,5 8,16 22,27" if left else "10,5 24,16 10,27"
    return svg(32, 32, f'<polyline points="{pts}" fill="none" stroke="{INK}" stroke-width="5" '
                       f'stroke-linecap="round" stroke-linejoin="round"/>')


def badge(symbol, color):
    # A board with a round mark in its corner: plus for a new board, minus
    # for deleting, a second sheet for cloning.
    marks = {
        "plus": f'<path d="M24,18 v10 M19,23 h10" stroke="white" stroke-width="3" stroke-linecap="round"/>',
        "minus": f'<path d="M19,23 h10" stroke="white" stroke-width="3" stroke-linecap="round"/>',
        "copy": f'<rect x="19.5" y="18.5" width="9" height="9" fill="none" stroke="white" stroke-width="2"/>',
    }
    return svg(32, 32, board(3, 4, 20, 16) + f'<circle cx="24" cy="23" r="8" fill="{color}"/>' + marks[symbol])


def splash(w, h, title):
    # The start screen's background: a board with its grain, a drawing's
    # outline on it, and the title band.
    grain = ''.join(f'<path d="M0,{y} C{w / 3:.0f},{y - 8} {2 * w / 3:.0f},{y + 8} {w},{y}" fill="none" '
                    f'stroke="{WOOD_EDGE}" stroke-opacity="0.25" stroke-width="2"/>' for y in range(20, h, 26))
    drawing = (f'<path d="M440,430 L440,330 Q440,290 480,290 L535,290 L535,430 Z" fill="none" stroke="{BLUE}" '
               f'stroke-width="4"/><circle cx="488" cy="372" r="24" fill="none" stroke="{RED}" stroke-width="4"/>')
    return svg(w, h, f'<rect width="{w}" height="{h}" fill="{WOOD}"/>' + grain + drawing +
               f'<rect x="0" y="0" width="{w}" height="70" fill="{INK}"/>' + text(w / 2, 46, title, 28, "white"))


def start_button(label, hover):
    fill = BLUE if hover else "white"
    ink = "white" if hover else INK
    return svg(300, 56, f'<rect x="2" y="2" width="296" height="52" rx="12" fill="{fill}" stroke="{INK}" '
                         f'stroke-width="3"/>' + text(150, 36, label, 22, ink))


PICTURES = {
    "DXF_Splashscreen": splash(552, 451, "DXF Layout"),
    "Import DXF Button": start_button("Import DXF", False),
    "Import DXF Hover": start_button("Import DXF", True),
    # The start screen's other buttons, named as the model slicer's start
    # screen names them, so that both screens look alike.
    "Resume Session Button": start_button("Resume Session", False),
    "Resume Session Hover": start_button("Resume Session", True),
    "Open Sample Button": start_button("Open Sample", False),
    "Open Sample Hover": start_button("Open Sample", True),
    "Watch Tutorials Button": start_button("Watch Tutorials", False),
    "Watch Tutorials Hover": start_button("Watch Tutorials", True),
    "Close Window Icon black": svg(30, 30, f'<circle cx="15" cy="15" r="13" fill="white" stroke="black" '
                                           f'stroke-width="2"/><path d="M9,9 L21,21 M21,9 L9,21" stroke="black" '
                                           f'stroke-width="3" stroke-linecap="round"/>'),
    "Previous Board": arrow(True),
    "Next Board": arrow(False),
    "Toggle Board Mode": badge("plus", GREEN),
    "Delete Selected Board": badge("minus", RED),
    "Clone Selected Board": badge("copy", BLUE),
    "Zoom to Fit": magnifier(f'<rect x="7" y="8" width="12" height="10" fill="{WOOD}" stroke="{WOOD_EDGE}"/>'),
    "Zoom to Selected Board": magnifier(board(7, 8, 12, 10, True)),
    "Zoom to Selected Shape": magnifier(f'<circle cx="13" cy="13" r="5" fill="none" stroke="{BLUE}" '
                                        f'stroke-width="2.5"/>'),
    "Toggle Rotation Mode": svg(32, 32, f'<path d="M26,16 A10,10 0 1 1 21,7.3" fill="none" stroke="{BLUE}" '
                                        f'stroke-width="4" stroke-linecap="round"/>'
                                        f'<polygon points="17,2 27,6 20,13" fill="{BLUE}"/>'),
    "Split Across Boards": svg(32, 32, board(2, 8, 13, 16) + board(17, 8, 13, 16) +
                               f'<path d="M5,20 C10,8 22,8 27,20" fill="none" stroke="{BLUE}" stroke-width="3"/>'
                               f'<line x1="16" y1="3" x2="16" y2="29" stroke="{RED}" stroke-width="2" '
                               f'stroke-dasharray="3,2"/>'),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, OUT), exist_ok=True)
    lines = ['<!DOCTYPE RCC><RCC version="1.0">', "<qresource>"]
    for name, body in PICTURES.items():
        file = name.strip().replace(" ", "_") + ".svg"
        with open(os.path.join(here, OUT, file), "w") as f:
            f.write(body)
        lines.append(f'    <file alias="{name}">{OUT}/{file}</file>')
    lines += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(here, "dxfdialogs.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
