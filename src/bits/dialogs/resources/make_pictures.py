#!/usr/bin/env python3
# Draws the bit dialogs' pictures as small SVG files and writes the resource
# list that names them. Run from this folder after changing a shape.
import math, os

OUT = "pictures"
os.makedirs(OUT, exist_ok=True)

# Half outlines of the cutters: (radius, depth) from the shank down to the tip,
# radius 0..1 of the cutter's major radius, depth 0..1 of the cutting length.
def arc(cx, cy, r, a0, a1, n=10):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]

SHAPES = {
    "ballnose": [(1, 0)] + arc(0, 0.75, 1 / 1.0 * 0.25 * 4 if False else 1, 0, 90)[:0] + [(1, 0.6)] + [(math.cos(math.radians(a)), 0.6 + 0.4 * math.sin(math.radians(a))) for a in range(0, 91, 10)],
    "tapered": [(1, 0), (0.35, 0.85)] + [(0.35 * math.cos(math.radians(a)), 0.85 + 0.15 * math.sin(math.radians(a))) for a in range(0, 91, 15)],
    "endmill": [(1, 0), (1, 1), (0, 1)],
    "radiused": [(1, 0), (1, 0.8)] + [(0.8 + 0.2 * math.cos(math.radians(a)), 0.8 + 0.2 * math.sin(math.radians(a))) for a in range(0, 91, 15)] + [(0, 1)],
    "vbit": [(1, 0), (0, 1)],
    "vbit60": [(0.6, 0), (0, 1)],
    "engraving": [(0.5, 0), (0.5, 0.5), (0.05, 1), (0, 1)],
    "dragknife": [(0.4, 0), (0.4, 0.6), (0.0, 1.0)],
    "drill": [(0.8, 0), (0.8, 0.8), (0, 1)],
    "keyhole": [(0.4, 0), (0.4, 0.55), (1, 0.55), (1, 1), (0, 1)],
    "classical_ogee": [(0.5, 0)] + [(0.5 + 0.25 * math.sin(math.radians(a)), 0.25 - 0.25 * math.cos(math.radians(a))) for a in range(0, 91, 15)] + [(1 - 0.25 * math.sin(math.radians(a)), 0.5 + 0.25 * (1 - math.cos(math.radians(a)))) for a in range(0, 91, 15)][1:] + [(0.75, 1), (0, 1)],
    "classical_double": [(0.5, 0), (0.7, 0.15), (0.6, 0.3), (0.9, 0.5), (0.75, 0.7), (1, 0.85), (1, 1), (0, 1)],
    "roman_ogee": [(0.45, 0)] + [(0.45 + 0.3 * math.sin(math.radians(a)), 0.3 * (1 - math.cos(math.radians(a)))) for a in range(0, 91, 15)] + [(1, 0.3), (1, 1), (0, 1)],
    "roman_groove": [(0.3, 0), (0.9, 0.4), (1, 0.7), (0.8, 1), (0, 1)],
    "ogee_groove": [(0.3, 0), (0.6, 0.2), (0.7, 0.5), (1, 0.8), (0.9, 1), (0, 1)],
    "cove_bowl": [(0.3, 0)] + [(0.3 + 0.7 * math.sin(math.radians(a)), 1 - math.cos(math.radians(a))) for a in range(0, 91, 10)] + [(0, 1)],
    "classical_cove": [(0.4, 0), (1, 0.1)] + [(1 - 0.4 * math.sin(math.radians(a)), 0.1 + 0.5 * (1 - math.cos(math.radians(a)))) for a in range(0, 91, 15)] + [(0.6, 0.9), (1, 1), (0, 1)],
    "crown": [(0.3, 0), (0.5, 0.2), (0.6, 0.5), (0.9, 0.6), (1, 0.9), (1, 1), (0, 1)],
    "ogee_filet": [(0.4, 0), (0.6, 0.3), (0.85, 0.5), (0.85, 0.7), (1, 0.8), (1, 1), (0, 1)],
    "ogee": [(0.4, 0), (0.55, 0.1), (0.7, 0.4), (0.9, 0.7), (1, 1), (0, 1)],
    "roundover": [(0.4, 0)] + [(0.4 + 0.6 * (1 - math.cos(math.radians(a))), 0.9 * math.sin(math.radians(a))) for a in range(0, 91, 10)] + [(1, 1), (0, 1)],
    "bead": [(0.4, 0)] + [(0.4 + 0.5 * math.sin(math.radians(a)), 0.5 - 0.5 * math.cos(math.radians(a))) for a in range(0, 181, 15)] + [(1, 1), (0, 1)],
    "double_roundover": [(0.4, 0)] + [(0.4 + 0.4 * (1 - math.cos(math.radians(a))), 0.45 * math.sin(math.radians(a))) for a in range(0, 91, 15)] + [(0.8, 0.55)] + [(0.8 + 0.2 * (1 - math.cos(math.radians(a))), 0.55 + 0.45 * math.sin(math.radians(a))) for a in range(0, 91, 15)] + [(0, 1)],
    "straight": [(1, 0), (1, 1), (0, 1)],
}

def silhouette(shape, x0, y0, w, h, shank_frac=0.35, cutter_w=1.0):
    """Path of a whole bit (shank over cutter) in the box x0,y0,w,h."""
    cx = x0 + w / 2
    half = w / 2 * cutter_w
    shank_h = h * shank_frac
    shank_r = half * 0.45
    cut_top = y0 + shank_h
    cut_h = h - shank_h
    pts = SHAPES[shape]
    right = [(cx + r * half, cut_top + d * cut_h) for r, d in pts]
    left = [(cx - r * half, cut_top + d * cut_h) for r, d in reversed(pts)]
    outline = [(cx - shank_r, y0), (cx + shank_r, y0), (cx + shank_r, cut_top)] + right + left + [(cx - shank_r, cut_top)]
    return "M " + " L ".join("%.2f %.2f" % p for p in outline) + " Z"

def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
            % (w, h, w, h, body))

def bit_picture(shape, w=64, h=64, label=None, cutter_w=1.0):
    # `label` names the stock size the picture stands for; it is not drawn.
    body = '<path d="%s" fill="#c8c8c8" stroke="#202020" stroke-width="%.1f" stroke-linejoin="round"/>' % (
        silhouette(shape, w * 0.2, h * 0.06, w * 0.6, h * 0.88, cutter_w=cutter_w), max(1.0, w / 40))
    return svg(w, h, body)

def profile_picture(shape, letters, cutter_w=1.0):
    # The editor's profile view: the bit on the left, the measures it takes beside it.
    w, h = 300, 150
    body = '<path d="%s" fill="#d8d8d8" stroke="#202020" stroke-width="2" stroke-linejoin="round"/>' % (
        silhouette(shape, 14, 8, 120, 134, cutter_w=cutter_w))
    body += '\n<line x1="14" y1="146" x2="134" y2="146" stroke="#205080" stroke-width="1.5"/>'
    y = 26
    for text in letters:
        body += '\n<text x="150" y="%d" font-family="sans-serif" font-size="16" fill="#205080">%s</text>' % (y, text)
        y += 25
    return svg(w, h, body)

def depth_profile(kind):
    # A cut seen from the side: the surface on top, the cut's depth below it.
    w, h = 149, 50
    n = 40
    ys = []
    for i in range(n + 1):
        t = i / n
        if kind == "mid_straight":
            d = 1 - abs(2 * t - 1)
        elif kind == "mid_curved":
            d = math.sin(math.pi * t) ** 0.5
        elif kind == "end_straight":
            d = t if t < 0.85 else 0.85 + 0.15 * math.sin((t - 0.85) / 0.15 * math.pi / 2)
            d = min(d, 1)
        elif kind == "end_curved":
            d = math.sin(t * math.pi / 2) ** 0.6
        else:  # leaf
            d = math.sin(math.pi * t) * (0.4 + 0.6 * t)
        ys.append(d)
    pts = [(6 + (w - 12) * i / n, 8 + (h - 16) * d) for i, d in enumerate(ys)]
    path = "M 6 8 L " + " L ".join("%.2f %.2f" % p for p in pts) + " Z"
    body = ('<line x1="2" y1="8" x2="%d" y2="8" stroke="#7a5a30" stroke-width="2"/>\n'
            '<path d="%s" fill="#e0b070" stroke="#402000" stroke-width="1.5" stroke-linejoin="round"/>') % (w - 2, path)
    if kind.startswith("end") or kind == "leaf":
        pass
    return svg(w, h, body)

files = {}

def put(alias, text):
    name = alias.replace(" ", "_").replace("/", "_") + ".svg"
    with open(os.path.join(OUT, name), "w") as f:
        f.write(text)
    files[alias] = name

# Tree and list pictures of the stock bits and of the generic kinds.
tree = {
    "Bit_Keyhole": ("keyhole", None), "Bit_1_16-Ballnose": ("ballnose", "1/16"), "Bit_1_16-Endmill": ("endmill", "1/16"),
    "Bit_1_2-Ballnose": ("ballnose", "1/2"), "Bit_1_2-Classical": ("classical_ogee", "1/2"),
    "Bit_1_2-Roundover": ("roundover", "1/2"), "Bit_Straight": ("straight", None), "Bit_1_4-Ballnose": ("ballnose", "1/4"),
    "Bit_1_4-Roundover": ("roundover", "1/4"), "Bit_1_8-Ballnose": ("ballnose", "1/8"), "Bit_1_8-Endmill": ("endmill", "1/8"),
    "Bit_1_8-LongBallnose": ("ballnose", "1/8L"), "Bit_1_8-Roman": ("roman_ogee", "1/8"), "Bit_3_16-Ballnose": ("ballnose", "3/16"),
    "Bit_3_16-Endmill": ("endmill", "3/16"), "Bit_3_16-Roman": ("roman_ogee", "3/16"), "Bit_3_8-Classical": ("classical_ogee", "3/8"),
    "Bit_60-VBit": ("vbit60", "60"), "Bit_90-VBit": ("vbit", "90"), "Bit_Engraving": ("engraving", None),
    "Bit_DragKnife": ("dragknife", None), "Bit_Endmill": ("endmill", None), "Bit_Ballnose": ("ballnose", None),
    "Bit_TaperedBallnose": ("tapered", None), "Bit_RadiusedEndmill": ("radiused", None), "Bit_Form": ("classical_ogee", None),
    "Bit_V-Bit": ("vbit", None), "Bit_Drill": ("drill", None),
}
for alias, (shape, label) in tree.items():
    put(alias, bit_picture(shape, label=label))

# Tool type and form entries of the editor's lists.
icons = {
    "Ballnose-Icon": "ballnose", "Tapered Ballnose-Icon": "tapered", "Endmill-Icon": "endmill",
    "Radiused Endmill-Icon": "radiused", "Classical Ogee-Icon": "classical_ogee", "Vbit-Icon": "vbit",
    "Engraving-Icon": "engraving", "Drag-knife-Icon": "dragknife", "Drill-Icon": "drill", "Keyhole-Icon": "keyhole",
    "Classical Double-Icon": "classical_double", "Roman Ogee-Icon": "roman_ogee", "Roman Ogee Groove-Icon": "roman_groove",
    "Ogee Groove-Icon": "ogee_groove", "Cove_Bowl-Icon": "cove_bowl", "Classical Cove-Icon": "classical_cove",
    "Crown-Icon": "crown", "Ogee Filet-Icon": "ogee_filet", "Ogee-Icon": "ogee", "Roundover-Icon": "roundover",
    "Bead-Icon": "bead", "Double Roundover-Icon": "double_roundover", "Straight Bit-Icon": "straight",
    "Straight-Icon": "straight",
}
for alias, shape in icons.items():
    put(alias, bit_picture(shape))

# The list dialog's stock thumbnails.
thumbs = {
    "1-16 ballnose": ("ballnose", "1/16"), "1-16 endmill": ("endmill", "1/16"), "1-16 long ballnose": ("ballnose", "1/16L"),
    "1-2 bull nose": ("radiused", "1/2"), "1-2 classical ogee": ("classical_ogee", "1/2"), "1-2 roundover": ("roundover", "1/2"),
    "1-2 straight": ("straight", "1/2"), "1-32 ballnose": ("ballnose", "1/32"), "1-4 bull nose": ("radiused", "1/4"),
    "1-4 roundover": ("roundover", "1/4"), "1-8 ballnose": ("ballnose", "1/8"), "1-8 endmill": ("endmill", "1/8"),
    "1-8 long ballnose": ("ballnose", "1/8L"), "1-8 roman ogee": ("roman_ogee", "1/8"), "3-16 ballnose": ("ballnose", "3/16"),
    "3-16 endmill": ("endmill", "3/16"), "3-16 roman ogee": ("roman_ogee", "3/16"), "3-8 classical ogee": ("classical_ogee", "3/8"),
    "3-8 straight": ("straight", "3/8"), "60 vbit": ("vbit60", "60"), "90 vbit": ("vbit", "90"), "keyhole": ("keyhole", None),
}
for alias, (shape, label) in thumbs.items():
    put(alias, bit_picture(shape, 100, 100, label))
put("Delete", svg(64, 64, '<circle cx="32" cy="32" r="26" fill="none" stroke="#b02020" stroke-width="6"/>'
                  '<line x1="14" y1="50" x2="50" y2="14" stroke="#b02020" stroke-width="6"/>'))
put("NoBit", svg(64, 64, '<path d="%s" fill="#e0e0e0" stroke="#606060" stroke-width="2"/>'
                 '<circle cx="32" cy="32" r="26" fill="none" stroke="#b02020" stroke-width="5"/>'
                 '<line x1="14" y1="50" x2="50" y2="14" stroke="#b02020" stroke-width="5"/>'
                 % silhouette("endmill", 20, 6, 24, 52)))
put("Add New Material", svg(24, 24, '<circle cx="12" cy="12" r="10" fill="#3a9a3a"/>'
                            '<rect x="10.5" y="5" width="3" height="14" fill="#ffffff"/>'
                            '<rect x="5" y="10.5" width="14" height="3" fill="#ffffff"/>'))

# Profile pictures of the editor, with the measures each kind takes.
profiles = {
    "Ballnose": ("ballnose", ["D  major dia.", "CL cut length"]),
    "Tapered Ballnose": ("tapered", ["D  major dia.", "CL cut length", "A  angle"]),
    "Endmill": ("endmill", ["D  major dia.", "CL cut length"]),
    "Radiused Endmill": ("radiused", ["D  major dia.", "CL cut length", "R  radius"]),
    "V-bit": ("vbit", ["D  major dia.", "CL cut length", "A  angle"]),
    "Engraving": ("engraving", ["D  major dia.", "CL cut length", "A  angle"]),
    "Drag-knife": ("dragknife", ["D  major dia.", "CL cut length", "A  angle"]),
    "Drill bit": ("drill", ["D  major dia.", "CL cut length"]),
    "Keyhole_Bit": ("keyhole", ["D  major dia.", "CL cut length", "H  height"]),
    "Classical Ogee": ("classical_ogee", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Classical Double": ("classical_double", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius", "H  height"]),
    "Roman Ogee": ("roman_ogee", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius", "H  height"]),
    "Roman Ogee Groove": ("roman_groove", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Ogee Groove": ("ogee_groove", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Cove-Bowl": ("cove_bowl", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Classical Cove": ("classical_cove", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius", "H  height"]),
    "Crown": ("crown", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Ogee Filet": ("ogee_filet", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Ogee": ("ogee", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Roundover": ("roundover", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius", "H  height"]),
    "Bead": ("bead", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Double Round": ("double_roundover", ["D  major dia.", "d  minor dia.", "CL cut length", "R  radius"]),
    "Form Ballnose": ("ballnose", ["D  major dia.", "CL cut length"]),
    "Straight Form Bit": ("straight", ["D  major dia.", "CL cut length"]),
}
for alias, (shape, letters) in profiles.items():
    put(alias, profile_picture(shape, letters))

# The facts panel's legend: blue square a project bit, green a user bit,
# the dot the stock size's colour.
put("bit-legend-v1", svg(156, 63,
    '<rect x="4" y="6" width="14" height="14" fill="#5bc7fa"/>'
    '<text x="24" y="18" font-family="sans-serif" font-size="12" fill="#202020">Project bit</text>'
    '<rect x="4" y="26" width="14" height="14" fill="#75fb4c"/>'
    '<text x="24" y="38" font-family="sans-serif" font-size="12" fill="#202020">User bit</text>'
    '<circle cx="11" cy="52" r="6" fill="#69ba6c"/>'
    '<text x="24" y="57" font-family="sans-serif" font-size="12" fill="#202020">Stock size</text>'))

# Depth profiles of a cut, as stored (the deep end on the right).
for alias, kind in [("v sharp both ends", "mid_straight"), ("v fat both ends", "mid_curved"),
                    ("v shallow to round", "end_straight"), ("v fat to round", "end_curved"), ("v spoon", "leaf")]:
    put(alias, depth_profile(kind))

with open("bitsdialogs.qrc", "w") as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">\n')
    for alias in sorted(files):
        f.write('    <file alias="%s">%s/%s</file>\n' % (alias, OUT, files[alias]))
    f.write('  </qresource>\n</RCC>\n')
print(len(files), "pictures")
