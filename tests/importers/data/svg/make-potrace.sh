#!/bin/sh
# Writes potrace-photo.svg: a bitmap tracer's trace of a photo-like picture. Python draws the
# picture (soft blobs over a wave in grey, dithered to black and white in 3-pixel cells, the
# way a photo is screened for a one-colour cut) as a PBM; potrace (Debian's potrace) traces
# it into filled paths with holes. Then run ./measure.py > FACTS.txt for its facts.
# Run from this folder: sh make-potrace.sh (needs potrace and Debian's python3).
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/photo.pbm" <<'PY'
import math, random, sys
random.seed(236)
W, H = 160, 120
blobs = [(random.uniform(0, W), random.uniform(0, H), random.uniform(10, 35), random.uniform(-1, 1))
         for _ in range(12)]
bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
with open(sys.argv[1], "w") as f:
    f.write("P1\n%d %d\n" % (W, H))
    for y in range(H):
        row = []
        for x in range(W):
            v = 0.5 + 0.3 * math.sin(x / 25.0) * math.cos(y / 20.0)
            for bx, by, r, a in blobs:
                v += 0.35 * a * math.exp(-((x - bx) ** 2 + (y - by) ** 2) / (r * r))
            row.append("1" if v < (bayer[(y // 3) % 4][(x // 3) % 4] + 0.5) / 16 else "0")
        f.write(" ".join(row) + "\n")
PY
potrace -s -o potrace-photo.svg "$work/photo.pbm"
# The number of paths and of their sub-paths (move-to commands), as the file holds them.
/usr/bin/python3 -c '
import re
t = open("potrace-photo.svg").read()
ds = re.findall(r"\sd=\"([^\"]*)\"", t)
print("potrace-photo.svg paths %d sub-paths %d" % (len(ds), sum(len(re.findall("[mM]", d)) for d in ds)))'
