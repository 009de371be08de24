#!/bin/sh
# Writes mask-text.svg: Inkscape's plain-SVG export (Debian's inkscape) of a panel masked by a
# word whose letters only a font tells; the mask's own region (x 10, y 5, width 50, height 30 in
# the drawing's units, as the file states it) is all that bounds what shows.
# Run from this folder: sh make-mask-text.sh
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/drawing.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="80" height="40" viewBox="0 0 80 40">
  <defs>
    <mask id="word" maskUnits="userSpaceOnUse" x="10" y="5" width="50" height="30"><text x="12" y="30" font-size="24" fill="white">Oak</text></mask>
  </defs>
  <rect id="panel" x="0" y="0" width="80" height="40" fill="black" mask="url(#word)"/>
</svg>
SVG
inkscape --export-plain-svg --export-filename=mask-text.svg "$work/drawing.svg" 2>/dev/null
