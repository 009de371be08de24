// The heights a height field's lattice is drawn at: as sampled, save beside
// the steep wall between two flat levels (a flat carving's), whose samples
// are drawn smoothed so that a wall at an angle to the grid shades as the
// curve or line it is rather than as the staircase its samples make.
#pragma once

namespace WallSmoothing {

// How far, in lattice samples, a drawn height reads the samples round it.
constexpr int Reach = 6;

// The drawn heights of the lattice rows [i0, i1) and columns [j0, j1) into
// `out`, (i1 - i0) x (j1 - j0) values row by row. The lattice's rows are the
// field rows rowData[0 .. rows) and its columns the field columns
// colData[0 .. cols), `step` field samples apart; `k` is the height scale the
// field is drawn with and `n` its no-data value (kept as it is).
void lattice(float* out, const float* grid, int W, const int* rowData, int rows, const int* colData, int cols,
             int i0, int i1, int j0, int j1, float k, float n, int step);

} // namespace WallSmoothing
