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

    // The side of the canvas that holds any turn of a w x h source.
    static int canvasSide(int w, int h);

    // The turn of src framed by one empty cell on every side, as rotate()
    // makes it of that (w + 2) x (h + 2) grid onto its canvas of
    // canvasSide(w + 2, h + 2), without the framed copy: measureFramed
    // answers the rectangle of its non-zero cells, rotateFramedWindow writes
    // the cells of `window` of that canvas into out, window.width() to a row
    // (nothing when the window is empty or leaves the canvas).
    static QRect measureFramed(float degrees, const float* src, int w, int h, bool clipEdges);
    static void rotateFramedWindow(float degrees, const float* src, int w, int h, const QRect& window,
                                   float* out, bool clipEdges);
};
