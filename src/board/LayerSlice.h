// Cutting a relief into stacked sheet layers: the settings of a slicing and
// one layer of its result, shared by the board's slicing and the slicer.
#pragma once

#include <QList>
#include <QString>

class Path;

struct LayerSliceSpec {
    // Thickness of one sheet in inches; a slicing needs it above 0.
    double thickness = 0;
    // Gap left between stacked sheets, inches (raises the stack only).
    double spacing = 0;
    // Layers wanted; 0 or less lets the relief height and the thickness decide.
    int count = 0;
    // Pieces of a smaller area (square inches) are dropped; 0 keeps all.
    double minPieceArea = 0;
    // Pieces closer than this (inches) are fused; 0 fuses nothing.
    double combineDistance = 0;
    // At most this many layers (below 1: one).
    int maxLayers = 0;
};

struct LayerSlice {
    // The layer's lower face above the stack's base, inches.
    double z = 0;
    // Closed outlines in board units: outer outlines and holes. Owned by the
    // list that holds the slice and released with freeLayerSlices (a copied
    // list shares them: exactly one holder frees).
    QList<Path*> paths;
    // Outlines of positive area: the separate pieces of the layer.
    int pieces = 0;
};

// Deletes every outline of every slice and empties the list.
void freeLayerSlices(QList<LayerSlice>& slices);
