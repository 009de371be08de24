/*
 * Frees the outlines each slice holds, then empties the caller's list.
 */
#include "board/LayerSlice.h"

#include "geometry/Path.h"

void freeLayerSlices(QList<LayerSlice>& slices)
{
    for (LayerSlice& slice : slices) {
        qDeleteAll(slice.paths);
        slice.paths.clear();
    }
    slices.clear();
}
