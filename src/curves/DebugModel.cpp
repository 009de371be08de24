// What a vertex debug view draws.
#include "curves/DebugModel.h"

#include <cmath>

// Deleting the items also frees their vertices, because each item's destructor deletes its own.
DebugModel::~DebugModel()
{
    qDeleteAll(items);
}

TykMath::Rect2d DebugModel::getBoundingBox() const
{
    TykMath::Rect2d box;
    bool first = true;
    for (const DebugModelItem* item : items) {
        if (!item)
            continue;
        for (const DebugVertex* v : item->vertices) {
            const TykMath::Point2d p(v->x, v->y);
            // The first vertex seeds the box. Joining it to the default box instead would stretch
            // the extent to the origin.
            if (first) {
                box = TykMath::Rect2d(p, p);
                first = false;
            } else {
                box |= p;
            }
        }
    }
    return box;
}

double DebugModel::grooveFactor() const
{
    // A 90 degree bit gives tan(45°) = 1, so the groove is as wide to each side as it is deep.
    return std::tan(angle * M_PI / 180 * 0.5);
}
