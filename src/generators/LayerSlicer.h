// The relief layer slicer: a relief cut at even heights, one sheet thickness
// apart, into the outlines of stacked layers, with the rules every caller of
// layered work shares (layer count, stack height, the stepped preview, a
// scaled outline and a first guess at the kind of design).
#pragma once

#include "board/LayerSlice.h"

#include <QList>
#include <QString>

class Path;
class Pattern;

class LayerSlicer {
public:
    // A first guess at how a pattern is best built: mode 0 a continuous
    // relief cut at even heights, mode 1 layered artwork built as stacked
    // parts; confidence 0 to 1; reason the text shown to the user.
    struct Suggestion {
        int mode = 0;
        double confidence = 0;
        QString reason;
    };

    LayerSlicer() = delete;

    static Suggestion suggestMode(const Pattern& pattern, int elementCount);
    // At least 1: the count asked for, else the relief height in sheets
    // (rounded up), held to the cap (a cap below 2 allows one layer).
    static int layerCountFor(double reliefHeight, double thickness, int requested, int maxLayers);
    // Inches: the sheets and the gaps between them.
    static double stackHeightFor(int layers, const LayerSliceSpec& spec);
    // The layers of the relief, lowest first, their outlines at one unit per
    // relief cell with the cell (c, r) at (c + 1 + xOffset, r + 1 + yOffset).
    // Expands the pattern's grid to full resolution in place. An empty list
    // comes with the reason in *error (when given); success clears it.
    static QList<LayerSlice> slice(const Pattern& pattern, const LayerSliceSpec& spec, int xOffset,
                                   int yOffset, QString* error);
    // Deletes every outline of every slice and empties the list.
    static void free(QList<LayerSlice>& slices) { freeLayerSlices(slices); }
    // A new scale-1 path the caller owns, every point multiplied by factor;
    // null for a null or empty path or one not at scale 1.
    static Path* scalePath(const Path* path, double factor);
    // A copy of the pattern showing each cell at the top of the sheet it
    // reaches, with the gaps between sheets; the plain copy when the pattern
    // has nothing to step.
    static Pattern quantize(const Pattern& pattern, const LayerSliceSpec& spec);

    // Signed area of a scale-1 outline in square cells (positive: an outer
    // outline); 0 for an empty path or one at another scale.
    static double outlineArea(const Path& path);
};
