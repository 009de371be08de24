// One entry of the DXF validation table: a code, its severity, the entity kind it concerns
// and the text the import report shows for it.
#pragma once

#include "dxf/DXFEntityType.h"

#include <QString>

enum E_DXF_ERROR_SEVERITY {
    E_DXF_ERROR_SEVERITY_NONE = 0,
    E_DXF_ERROR_SEVERITY_WARNING = 1,
    E_DXF_ERROR_SEVERITY_ERROR = 2
};

enum E_DXF_ERROR {
    E_DXF_ERROR_NONE = 0,
    E_DXF_ERROR_LINE_POINTS_EQUAL = 1,
    E_DXF_ERROR_SPLINE_CONTROL_POINT_COUNT_MISMATCH = 2,
    E_DXF_ERROR_SPLINE_TOO_FEW_CONTROL_POINTS = 3,
    E_DXF_ERROR_SPLINE_KNOT_COUNT_MISMATCH = 4,
    E_DXF_ERROR_SPLINE_INVALID_KNOT_COUNT = 5,
    E_DXF_ERROR_SPLINE_KNOTS_NOT_ASCENDING = 6,
    E_DXF_ERROR_SPLINE_KNOT_MULTIPLICITY = 7,
    E_DXF_ERROR_POLYLINE_UNSUPPORTED_FLAGS = 8,
    E_DXF_ERROR_POLYLINE_TOO_FEW_VERTICES = 9,
    E_DXF_ERROR_POLYLINE_VERTEX_COUNT_MISMATCH = 10,
    E_DXF_ERROR_POLYLINE_DUPLICATE_VERTICES = 11,
    E_DXF_ERROR_POLYLINE_INVALID_ARC = 12,
    E_DXF_ERROR_ELLIPSE_MAJOR_POINT_AT_CENTER = 13,
    E_DXF_ERROR_ELLIPSE_ZERO_RATIO = 14,
    E_DXF_ERROR_ELLIPSE_EQUAL_ANGLES = 15,
    E_DXF_ERROR_ELLIPSE_START_ANGLE_RANGE = 16,
    E_DXF_ERROR_ELLIPSE_END_ANGLE_RANGE = 17,
    E_DXF_ERROR_ARC_EQUAL_ANGLES = 18,
    // A value that is not finite or lies beyond 1e9: nothing downstream (boxes, the view,
    // board sizes, the curve kernel) can work with it.
    E_DXF_ERROR_NOT_FINITE = 19,
    E_DXF_ERROR_COUNT = 20
};

class DXFError {
public:
    DXFError();
    DXFError(E_DXF_ERROR error, E_DXF_ERROR_SEVERITY severity, E_DXF_ENTITY_TYPE entityType,
             QString description);
    virtual ~DXFError() = default;

    E_DXF_ERROR _error;
    E_DXF_ERROR_SEVERITY _severity;
    E_DXF_ENTITY_TYPE _entityType;
    QString _description;
};
