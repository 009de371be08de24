// The vector outline of a relief pattern or of a piece of text: a shared list
// of spline items and the transform that places them, with its drawable point
// path built on demand.
#pragma once

#include "geometry/Point2d.h"
#include "geometry/Point3d.h"
#include "geometry/Rect2d.h"
#include "geometry/Transform3d.h"
#include "geometry/Vector3d.h"

#include <QList>

#include <atomic>

class Bit;
class Board;
class CurveView;
class Fio;
class PathList;
class PointPath;
class SplineList;

class SplineData {
public:
    static constexpr unsigned short RecordMagic = 0x5344;
    static constexpr unsigned short RecordVersion = 3;

    // A new empty list of its own.
    SplineData();
    // Shares the list (one more reference).
    explicit SplineData(SplineList* list);
    // Shares both lists; copies the transform, the centre-line mode, the bit
    // and the warp flag; the cache is not copied.
    SplineData(const SplineData& other);
    // Straight items along the chain codes of the raster paths, in board units.
    explicit SplineData(PathList* paths);
    ~SplineData();
    SplineData& operator=(const SplineData&) = delete;

    // Holders that received one object from a record through a repeated
    // tag share it: each calls release() instead of deleting it. A render
    // takes a reference on its thread while the window takes and drops them.
    void addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    int refs() const { return refCount.load(std::memory_order_acquire); }
    // Drops one holder's reference; destroys the object after the last one.
    static void release(SplineData* data);

    // New objects the caller owns, with copies of the items: plain, or with
    // the transform baked into the points (the copy's transform is then the identity).
    SplineData* deepCopy() const;
    SplineData* deepCopyWithTransform() const;

    // New objects that share the items and change the transform only. They
    // keep neither the base list, nor the centre-line mode, bit or warp flag.
    SplineData* rotated(double angle) const; // radians about z
    SplineData* flipped(bool horizontal, bool vertical) const;
    SplineData* scaled(double s) const;
    SplineData* scaled(double sx, double sy, double sz) const;
    SplineData* translated(const TykMath::Vector3d& v) const;

    // Rebuilds the point path and marker box when they are stale.
    void update() const;
    // The drawn outline's box, grown by the marker box (its two corners mapped).
    TykMath::Rect2d getBoundingBox() const;
    // Line strips of the point path in the view's current colour, width and
    // matrix; points closer than 0.75 pixel to the last one drawn are skipped.
    void draw(CurveView* view) const;
    // Same lists, equal transform, mode, bit and warp flag; the cache does not count.
    bool operator==(const SplineData& other) const;
    bool operator!=(const SplineData& other) const { return !(*this == other); }

    // Text along a path: bends the straight outline along a polyline whose
    // point index is its distance; built with the text layout.
    SplineData* pathTransformed(const QList<TykMath::Point2d>& path, int alignment) const;
    static TykMath::Point3d transformPoint(const QList<TykMath::Point2d>& path, const TykMath::Rect2d& box,
                                           const TykMath::Point3d& p, double anchor);

    bool save(Fio* fio) const;
    // The object read (the caller's, or shared through release() when the
    // stream refers to it again), or null with the error kept in the Fio.
    static SplineData* load(Fio* fio, Board* board);

    // Marks the point path and the marker box stale after a change made in place.
    void setDirty() { dirty = true; }
    bool isDirty() const { return dirty; }
    // The point path of the last update; null until one was built.
    const PointPath* getPointPath() const { return pointPath; }
    bool hasMarkerBox() const { return markerBoxValid; }
    const TykMath::Rect2d& getMarkerBox() const { return markerBox; }

    SplineList* splines = nullptr;     // never null
    SplineList* baseSplines = nullptr; // the unbent items of a path-bent outline
    TykMath::Transform3d transform;
    qint32 centerline = 0;      // 1: drawn and cut as a V-bit centre line
    mutable Bit* bit = nullptr; // not owned; save() drops one that has been destroyed
    bool warpToFit = false;

private:
    SplineData* transformedCopy() const;

    mutable PointPath* pointPath = nullptr;
    mutable bool dirty = true;
    mutable bool markerBoxValid = false;
    mutable TykMath::Rect2d markerBox;
    std::atomic<qint32> refCount{1};
};
