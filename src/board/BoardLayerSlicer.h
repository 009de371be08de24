// The slicer the board hands a relief to when it is cut into sheet layers.
// It lives with the image-based generators above the board and installs
// itself at start-up; until one is installed a board can measure a relief's
// height but not slice it.
#pragma once

#include "board/LayerSlice.h"

#include <QList>
#include <QString>

class Pattern;

class BoardLayerSlicer {
public:
    virtual ~BoardLayerSlicer();

    // Not owned; null removes the registration.
    static void setInstance(BoardLayerSlicer* slicer);
    static BoardLayerSlicer* instance();

    // Cuts the relief into layers, its cells placed at (x, y) board units.
    // An empty result comes with a message in *error (when given).
    virtual QList<LayerSlice> slice(const Pattern& relief, const LayerSliceSpec& spec, int x, int y,
                                    QString* error) = 0;
    // Releases the slices' outlines and empties the list.
    virtual void free(QList<LayerSlice>& slices) { freeLayerSlices(slices); }
};
