#!/bin/sh
# Writes the 3MF packages of the model import dialog's unit table and their facts
# (units-facts.txt): a 40 x 30 x 25 mm block with a cylinder on it, exported by OpenSCAD
# (its model says unit="millimeter"), then the same package with the model's unit attribute
# changed by Python's zipfile to centimeter, inch and meter, and left out (3MF's default,
# millimetres). The facts are read from each model part by Python's XML reader: its unit
# attribute (or "none") and the vertices' extent in x, y and z, in the model's own units.
# Run from this folder: sh make-units.sh (needs openscad and Debian's python3).
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'cube([40, 30, 15]);\ntranslate([20, 15, 15]) cylinder(h = 10, r = 8, $fn = 24);\n' >"$work/block.scad"
openscad -o units-millimeter.3mf "$work/block.scad" 2>/dev/null
/usr/bin/python3 - <<'PY'
import re, zipfile
src = zipfile.ZipFile("units-millimeter.3mf")
for unit in ("centimeter", "inch", "meter", "none"):
    with zipfile.ZipFile("units-%s.3mf" % unit, "w", zipfile.ZIP_DEFLATED) as out:
        for info in src.infolist():
            data = src.read(info)
            if info.filename == "3D/3dmodel.model":
                text = data.decode("utf-8")
                text = re.sub(r' unit="millimeter"', "" if unit == "none" else ' unit="%s"' % unit, text, count=1)
                data = text.encode("utf-8")
            out.writestr(info.filename, data)
PY
/usr/bin/python3 - >units-facts.txt <<'PY'
import zipfile, xml.etree.ElementTree as ET
ns = "{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}"
for unit in ("millimeter", "centimeter", "inch", "meter", "none"):
    name = "units-%s.3mf" % unit
    root = ET.fromstring(zipfile.ZipFile(name).read("3D/3dmodel.model"))
    points = [(float(v.get("x")), float(v.get("y")), float(v.get("z"))) for v in root.iter(ns + "vertex")]
    size = [max(p[i] for p in points) - min(p[i] for p in points) for i in range(3)]
    print("%s unit %s size %.6g %.6g %.6g" % (name, root.get("unit", "none"), *size))
PY
cat units-facts.txt
