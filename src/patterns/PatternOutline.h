// The vector outline of a text or vector relief as the pattern body sees it:
// the few things a relief does with its outline, implemented by the spline
// data of the curve layer (registered through PatternOutlineProvider).
#pragma once

#include "geometry/Point3d.h"
#include "geometry/Rect2d.h"
#include "geometry/Rect2di.h"

#include <QList>

#include <cstdint>
#include <vector>

class Fio;

class PatternOutline {
public:
    // One item of the outline's spline list; kinds as the spline list stores
    // them: 0 separator, 1 line, 2 quadratic, 3 cubic, 4 marker.
    struct Item {
        int kind = 0;
        TykMath::Point3d start;
        TykMath::Point3d end;
        TykMath::Point3d control1;
        TykMath::Point3d control2;
    };

    virtual ~PatternOutline();

    // A copy sharing the spline list; the caller owns it.
    virtual PatternOutline* copy() const = 0;
    // A copy with its own copy of every item; the caller owns it.
    virtual PatternOutline* deepCopy() const = 0;
    // Whether the drawable form is the centre line of a V-bit cut.
    virtual void setCenterline(bool on) = 0;
    // Rebuilds the drawable point path and the bounds.
    virtual void update() = 0;
    // In cells, under the outline's transform.
    virtual TykMath::Rect2d boundingBox() const = 0;
    virtual PatternOutline* rotated(double radians) const = 0;
    virtual PatternOutline* flipped(bool horizontal, bool vertical) const = 0;
    virtual PatternOutline* scaled(double sx, double sy, double sz) const = 0;
    // The outline's record.
    virtual bool save(Fio* fio) const = 0;
    // The items of the spline list as stored (without the transform).
    virtual QList<Item> items() const = 0;
    // Region codes of the drawn polylines over the rectangle, row-major; a
    // cell whose code has both low bits set lies inside. Empty on failure.
    virtual std::vector<uint32_t> genMask(const TykMath::Rect2di& rect, bool fill) const = 0;
};
