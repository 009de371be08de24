// The grid window the extrude and revolve fills work in: the region's box
// widened by a margin and put on the render step, with the origin its relief
// is placed at.
#pragma once

struct ProfileWindow {
    // The margin in board units: the step when it is 5 or more, else 4.
    int margin = 0;
    // The window's top-left corner and the placed relief's origin.
    int x = 0;
    int y = 0;
    int originX = 0;
    int originY = 0;
    // The interior (the relief's size) and the whole window.
    int width = 0;
    int height = 0;
    int W = 0;
    int H = 0;

    // For the region at (x, y) of size w x h and the step u; with a board
    // size given (extrude), the interior stops at the board's right and
    // bottom edges.
    static ProfileWindow of(int x, int y, int w, int h, int u, int boardWidth, int boardHeight, bool clip);
    // An interior of no cells (a region past the board's edge) fills nothing.
    bool isEmpty() const { return width <= 0 || height <= 0; }
};
