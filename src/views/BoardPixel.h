// What lies under one pixel of a board view: the board, the face and the
// position on it in board units, and the editing object under the pixel.
#pragma once

class Board;

struct BoardPixel {
    Board* board = nullptr;
    int face = -1; // 0 to 5, -1 none
    double x = 0;
    double y = 0;
    int pickIndex = -1; // index into the view's pick objects, -1 none
    int screenX = 0;
    int screenY = 0;
};
