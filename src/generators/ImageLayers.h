// A picture split into a few flat layers, as layered wood art is built from
// stacked plates: a bounded grey working copy, smoothing that keeps real
// edges, a layer number for every pixel by tone bands, tone clusters or depth
// inward from the silhouette, scraps merged away; then a coloured preview and
// the stepped relief the layer slicer cuts.
#pragma once

#include "generators/ImageLayerOptions.h"

#include <QImage>
#include <QList>
#include <QString>

class Pattern;

class ImageLayers {
public:
    ImageLayers() = delete;

    // The long side of the working picture, pixels.
    static int workingSizeLimit() { return 1600; }
    // The 8-bit grey working picture, at most workingSizeLimit() on its long
    // side; null for a null picture.
    static QImage toGray(const QImage& image, bool invert);
    // Sobel edge strengths 0 .. 255 of a grey picture (the outer rows and
    // columns 0).
    static QImage edgeMap(const QImage& grey);
    static QString methodName(ImageLayerOptions::Method method);
    // Row-major 3-4 chamfer distances of every pixel to the nearest 0 pixel
    // (3 a straight step, 4 a diagonal one); 268435456 everywhere without one.
    static QList<int> distanceTransform(const QImage& image);
    // k tone-cluster centres of a grey picture, ascending.
    static QList<int> toneCentres(const QImage& grey, int k);
    // One byte per working-picture pixel: its layer 0 .. n-1, higher stands
    // higher. Null for a null picture.
    static QImage segment(const QImage& image, const ImageLayerOptions& options);
    // The layers in wood tones, dark lines between them, and with showEdges
    // the protected edges in blue. Null for a null picture.
    static QImage preview(const QImage& image, const ImageLayerOptions& options, bool showEdges);
    // The layers as a stepped relief: a cell of layer L stands at (L + 1) / n
    // of the rise (0.5 in when rise is 0 or less). Empty for a null picture.
    static Pattern toPattern(const QImage& image, const ImageLayerOptions& options, double rise);
};
