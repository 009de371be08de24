#!/bin/sh
# Writes the ZIP64 3MF packages of the 3MF reader's tests and their facts (zip64-facts.txt):
# - openscad-block.3mf: OpenSCAD's own 3MF export (its library writes every entry in ZIP64
#   form: sizes and offsets only in the ZIP64 extra field);
# - infozip-zip64.3mf: the same model part packed by Info-ZIP with -fz (ZIP64 sizes);
# - python-streamed.3mf: the same parts written by Python's zipfile in ZIP64 form into a pipe,
#   so that each entry's sizes follow its data in a ZIP64 data descriptor.
# The facts are read from the model part by Python's XML reader and by unzip: the triangle
# count, the vertices' extent in x, y and z, and each entry's size and ZIP64 marks.
# Run from this folder: sh make-zip64.sh (needs openscad, zip, unzip and Debian's python3).
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'translate([2, 3, 0]) cube([20, 10, 5]);\ntranslate([30, 0, 0]) cylinder(h = 8, r = 4, $fn = 12);\n' >"$work/block.scad"
openscad -o openscad-block.3mf "$work/block.scad" 2>/dev/null
mkdir -p "$work/pkg"
(cd "$work/pkg" && unzip -q "$OLDPWD/openscad-block.3mf")
rm -f infozip-zip64.3mf python-streamed.3mf
(cd "$work/pkg" && zip -q -X -fz "$OLDPWD/infozip-zip64.3mf" '[Content_Types].xml' _rels/.rels 3D/3dmodel.model)
(cd "$work/pkg" && /usr/bin/python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.stdout.buffer, "w", zipfile.ZIP_DEFLATED) as z:
    for name in ("[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model"):
        with z.open(name, "w", force_zip64=True) as out:
            out.write(open(name, "rb").read())
' | cat >"$OLDPWD/python-streamed.3mf")
/usr/bin/python3 - >zip64-facts.txt <<'PY'
import struct, zipfile, xml.etree.ElementTree as ET
ns = "{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}"
for name in ("openscad-block.3mf", "infozip-zip64.3mf", "python-streamed.3mf"):
    z = zipfile.ZipFile(name)
    info = z.getinfo("3D/3dmodel.model")
    root = ET.fromstring(z.read(info))
    points = [(float(v.get("x")), float(v.get("y")), float(v.get("z"))) for v in root.iter(ns + "vertex")]
    triangles = len(list(root.iter(ns + "triangle")))
    lo = [min(p[i] for p in points) for i in range(3)]
    hi = [max(p[i] for p in points) for i in range(3)]
    data = open(name, "rb").read()
    # The central record's 32-bit size fields of the model part: 0xffffffff marks ZIP64.
    at = data.find(b"PK\x01\x02")
    while data[at + 46:at + 46 + 16] != b"3D/3dmodel.model":
        at = data.find(b"PK\x01\x02", at + 4)
    csize, usize = struct.unpack("<II", data[at + 20:at + 28])
    print("%s triangles %d min %g %g %g max %g %g %g model-bytes %d central-size %s descriptor %s" % (
        name, triangles, *lo, *hi, info.file_size, "zip64" if usize == 0xFFFFFFFF else "plain",
        "yes" if info.flag_bits & 8 else "no"))
PY
cat zip64-facts.txt
