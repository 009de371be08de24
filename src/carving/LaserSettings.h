// The laser settings a node of a face tree carries: which laser operation its
// figures get (none, raster, etch or cut). Compared whole, copied whole.
#pragma once

#include <QColor>

class LaserSettings {
public:
    enum Op { None = 0, Raster = 1, Etch = 2, Cut = 3 };

    // True when every value equals the other's.
    bool identicalTo(const LaserSettings& other) const;
    // The colour the carving list shows for the operation.
    QColor color() const;

    int op = None;
};
