// Where a copy of a block lands: the plane map of one INSERT (and of the inserts around it),
// and the entities of the block's definition copied through it.
#pragma once

#include "curves/DoublePoint.h"
#include "dxf/DxfRecords.h"

class DXFEntity;
class DXFPolyline;

class DxfPlacement {
public:
    // x' = a x + b y + tx, y' = c x + d y + ty.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // The copy in column `column` and row `row` of an insert of a block whose base point is
    // (baseX, baseY): the base point moved to the insertion point, the block scaled, then
    // turned by the insert's angle; the array steps run along the turned axes, unscaled.
    static DxfPlacement insert(const DxfInsertData& data, double baseX, double baseY, int column, int row);
    // Whether an extrusion is the drawing's z axis or its opposite: the entity's plane is the
    // drawing's, perhaps seen from below. An extrusion of no finite direction counts as the
    // drawing's own.
    static bool facesAlongZ(const DxfExtrusion& extrusion);
    // The map from the plane coordinates of an entity with this extrusion, `elevation` along
    // it, to the drawing's, seen from above: the axes the arbitrary axis algorithm gives the
    // plane, dropped onto the drawing's XY plane.
    static DxfPlacement ocs(const DxfExtrusion& extrusion, double elevation);
    // The map from an ellipse's own axes (the major one along x, the minor one along y) to
    // the drawing's, seen from above.
    static DxfPlacement ellipseFrame(const DxfEllipseData& data);
    // This map applied first, then `outer`.
    DxfPlacement then(const DxfPlacement& outer) const;
    DoublePoint map(const DoublePoint& p) const { return DoublePoint(a * p.x + b * p.y + tx, c * p.x + d * p.y + ty); }
    double determinant() const { return a * d - b * c; }
    // Turns and scales evenly, perhaps mirrored: circles stay circles.
    bool conformal() const;

    // A new entity: `e` as this map places it. A circular arc under an uneven scale becomes
    // a polyline of Bezier pieces; an ellipse keeps its kind with its new axes.
    DXFEntity* place(const DXFEntity& e) const;

    // An elliptic arc E(t) = C + M cos t + V sin t, the minor axis V a quarter turn from the
    // major axis M (against it when mirrored), as cubic Bezier pieces of at most a quarter
    // turn of parameter each.
    static DXFPolyline* ellipticArc(const DxfEllipseData& data, double start, double span);

private:
    DoublePoint _linear(const DoublePoint& v) const { return DoublePoint(a * v.x + b * v.y, c * v.x + d * v.y); }
    void _placeInto(const DXFEntity& e, DXFPolyline* polyline) const;
};
