// A photo-like picture for a bitmap tracer to trace, made by code: soft blobs of
// either sign over a slow wave, in grey, dithered to black and white in 3-pixel cells
// the way a photo is screened for a one-colour cut. Potrace makes thousands of
// filled sub-paths with holes of it, as it does of a real photo.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <cmath>
#include <vector>

namespace DitheredPhoto {

// The picture: soft blobs of either sign over a slow wave, each pixel black where its
// grey falls under the ordered-dither threshold of its 3 x 3-pixel cell, as a binary
// PBM. With `copies` 2 it is the same picture twice side by side, a white band of
// 12 pixels between them, so that its trace holds twice the sub-paths.
inline QByteArray pbm(int width, int height, quint32 seed, int copies)
{
    QRandomGenerator rng(seed);
    struct Blob {
        double x, y, r, a;
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 40 * height / 480; ++i)
        blobs.push_back({rng.generateDouble() * width, rng.generateDouble() * height, 30 + rng.generateDouble() * 90,
                         rng.generateDouble() * 2 - 1});
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    constexpr int Gap = 12;
    const int whole = copies * width + (copies - 1) * Gap;
    // Rows of bits, black 1, each row padded to a byte.
    QByteArray out = "P4\n" + QByteArray::number(whole) + ' ' + QByteArray::number(height) + '\n';
    const int rowBytes = (whole + 7) / 8;
    for (int y = 0; y < height; ++y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            double v = 0.5 + 0.3 * std::sin(x / 90.0) * std::cos(y / 70.0);
            for (const Blob& b : blobs)
                v += 0.35 * b.a * std::exp(-((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.r * b.r));
            if (v < (bayer[(y / 3) % 4][(x / 3) % 4] + 0.5) / 16)
                for (int c = 0; c < copies; ++c) {
                    const int at = c * (width + Gap) + x;
                    row[at / 8] = char(row[at / 8] | (0x80 >> (at % 8)));
                }
        }
        out += row;
    }
    return out;
}

} // namespace DitheredPhoto
