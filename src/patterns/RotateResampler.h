// Turns a relief height grid by an angle with bilinear resampling, as carvings
// show their pattern rotated on the board.
#pragma once

#include <QRect>

class RotateResampler {
public:
    // Writes src (w x h) turned by degrees into dst (dw x dh), centre onto
    // centre, and answers the rectangle of the non-zero destination cells
    // (a NaN counts as non-zero). With a null dst nothing is written and dw
    // and dh become the canvas that holds any turn of the source. clipEdges
    // empties interior cells that touch an empty source cell.
    static QRect rotate(float degrees, const float* src, int w, int h, float* dst, int& dw, int& dh,
                        bool clipEdges);
};
