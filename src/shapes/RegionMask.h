// The region mask of the extrude and revolve fills, as SmPath::map marks it
// (0 inside, 1 outline between inside and outside, 2 outside), made for
// windows of millions of cells: the outside is flooded a run of cells at a
// time, and only the outline cells are looked at again to settle them.
#pragma once

class SmPath;

namespace RegionMask {

// Marks the zero-filled width x height cells (cell (i, j) is the board point
// (x0 + i, y0 + j)) exactly as path.map would.
void map(const SmPath& path, unsigned short* cells, int x0, int y0, int width, int height);

} // namespace RegionMask
