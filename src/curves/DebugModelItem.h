// One list of points of a diagnostic drawing with how it is drawn: points,
// segments, a polyline, or the grooves a V-bit would cut along it.
#pragma once

#include "curves/DebugVertex.h"

#include <QList>

class DebugModelItem {
public:
    enum Kind { Points = 0, Segments = 1, Polyline = 2 };

    DebugModelItem() = default;
    ~DebugModelItem();
    DebugModelItem(const DebugModelItem&) = delete;
    DebugModelItem& operator=(const DebugModelItem&) = delete;

    // The GL primitive of the kind: GL_LINES (1), GL_LINE_STRIP (3) or GL_POINTS (0).
    int glMode() const;

    // The outline of the groove cut from r to s, k being the groove's half
    // width per unit of depth: both sides and a round end at each point with depth.
    static QList<TykMath::Point3d> bandPolygon(const DebugVertex& r, const DebugVertex& s, double k);
    // The half disc of the groove's width at r; empty when it has no width.
    static QList<TykMath::Point3d> halfDisc(const DebugVertex& r, double k);

    QList<DebugVertex*> vertices; // owned
    int kind = Points;
    float color[4] = {1, 1, 1, 1};
    float lineWidth = 1;
    unsigned short stipplePattern = 0xFFFF;
    int stippleFactor = 1;
    unsigned char bands = 0;
    unsigned char halfDiscs = 0;
};
