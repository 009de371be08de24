// What a vertex debug view draws: lists of points, each drawn its own way,
// and the included angle of the V-bit whose grooves the bands show.
#pragma once

#include "curves/DebugModelItem.h"
#include "geometry/Rect2d.h"

#include <QList>

class DebugModel {
public:
    DebugModel() = default;
    ~DebugModel();
    DebugModel(const DebugModel&) = delete;
    DebugModel& operator=(const DebugModel&) = delete;

    // The x and y extent of every vertex; all zero without vertices.
    TykMath::Rect2d getBoundingBox() const;
    // Half the groove width per unit of depth: tan(angle / 2).
    double grooveFactor() const;

    QList<DebugModelItem*> items; // owned
    double angle = 0;             // degrees
};
