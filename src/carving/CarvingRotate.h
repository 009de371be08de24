// Turning carvings with the rotate handle: while the drag lasts the carvings
// are shown turned about a pivot without undo events; destroying the object
// puts the start state back and applies the last angle as one undo step,
// "Vector Rotate".
#pragma once

#include "geometry/Point2d.h"

#include <QHash>
#include <QList>

class Carving;

class CarvingRotate {
public:
    // Records the start state of every carving; the angle is 0.
    CarvingRotate(const QList<Carving*>& carvings, TykMath::Point2d pivot);
    // Commits the last angle shown (an object never turned still opens its
    // step when it has carvings).
    ~CarvingRotate();
    CarvingRotate(const CarvingRotate&) = delete;
    CarvingRotate& operator=(const CarvingRotate&) = delete;

    // Shows the carvings turned by the angle (radians) from their start.
    void rotateTo(double angle);
    // The commit's steps for one carving.
    void rotateTabs(Carving* carving, double angle);
    void rotateCarvingTo(Carving* carving, double angle);

    // A vertex as recorded, each coordinate as the vertex held it:
    // position, the two handle offsets and the arc centre.
    struct VertexState {
        TykMath::Point2d position;
        TykMath::Point2d handle1;
        TykMath::Point2d handle2;
        TykMath::Point2d centre;
    };

    QList<Carving*> carvings;
    QHash<Carving*, QList<VertexState>> vertexStart;
    QHash<Carving*, TykMath::Point2d> centreStart;
    QHash<Carving*, int> angleStart;
    QHash<Carving*, QList<TykMath::Point2d>> outlineStart;
    QHash<Carving*, QList<TykMath::Point2d>> tabsStart;
    TykMath::Point2d pivot;
    double angle = 0;

private:
    TykMath::Point2d turned(TykMath::Point2d p, double a) const;
    static TykMath::Point2d turnedOffset(TykMath::Point2d h, double a);
    // Sets the vertices to their start state turned by a, recorded or not.
    void turnVertices(Carving* carving, double a, bool record);
    // The recorded start state, to the last bit, unrecorded.
    void putBack(Carving* carving);
};
