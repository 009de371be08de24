#!/bin/sh
# Writes mask-picture.svg: librsvg's SVG writer (rsvg-convert -f svg, Debian's librsvg2-bin)
# turns a drawing with a faded mask into the form cairo writes every mask in: a picture of the
# mask's pixels under a colour-matrix filter. The plate behind shows whole; the masked square
# shows only within the mask's region (x 5..35, y 5..25), where the picture is not clear.
# Then run ./measure.py > FACTS.txt for its facts.
# Run from this folder: sh make-mask-picture.sh
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/drawing.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40" viewBox="0 0 60 40">
  <defs>
    <linearGradient id="fade"><stop offset="0" stop-color="white"/><stop offset="1" stop-color="white" stop-opacity="0.5"/></linearGradient>
    <mask id="m" maskUnits="userSpaceOnUse" x="5" y="5" width="30" height="20"><rect x="0" y="0" width="60" height="40" fill="url(#fade)"/></mask>
  </defs>
  <rect x="10" y="10" width="40" height="25" fill="black"/>
  <rect x="0" y="0" width="50" height="30" fill="black" mask="url(#m)"/>
</svg>
SVG
rsvg-convert -f svg -o mask-picture.svg "$work/drawing.svg"
