// How a picture is split into the flat layers of layered wood art: the
// method, the number of layers and the clean-up of speckle and scraps.
#pragma once

#include <QtGlobal>

struct ImageLayerOptions {
    enum Method : qint32 {
        // Even grey bands.
        ToneBands = 0,
        // Bands around the tones the picture holds most.
        ToneClusters = 1,
        // Steps rising inward from the silhouette of the bright shapes.
        ShapeDepth = 2,
    };

    Method method = ToneClusters;
    // Layers; every operation holds it to 2 .. 32.
    int layers = 4;
    // Median passes over the picture; at most 6 run.
    int smoothing = 2;
    // Edge strength (0 .. 255) at or above which a pixel is kept from
    // smoothing and drawn as an edge; 0 or less protects nothing.
    int edgeThreshold = 40;
    // Regions of fewer pixels join a neighbouring layer; 1 or less merges none.
    int minRegion = 150;
    // Dark areas get the high layers (stand tallest).
    bool invert = false;
};
