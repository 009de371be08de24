// A tracing picture as a board's OpenGL texture: the selected part at the
// board size chosen, within what the graphics driver can hold, upside down
// for the texture origin. No GL context is needed here: the caller asks the
// driver for its limits.
#pragma once

#include <QImage>
#include <QRect>

struct TextureLimits {
    // Assumed when no context can be made: what any current driver offers.
    static constexpr int AssumedMaxSize = 4096;

    bool nonPowerOfTwo = true;
    int maxSize = AssumedMaxSize;
};

// The selection of the picture at `scale` pixels per natural pixel (sides
// rounded half away from zero), raised to powers of two without that
// support, brought within the largest size by a multiple of 1/128, rows
// reversed. Null for an empty selection, a scale not above 0 or a limit
// below 1.
QImage prepareTracingTexture(const QImage& picture, const QRect& selection, double scale,
                             const TextureLimits& limits);
