// The names of DXF entity kinds and polyline kinds, and the texts of spline and polyline
// flag bits that the diagnostics show.
#pragma once

#include "dxf/DXFEntityType.h"

#include <QString>

class DXFEntityStrings {
public:
    static DXFEntityStrings s_rInstance;

    QString getEntityTypeName(E_DXF_ENTITY_TYPE type) const;
    QString getPolylineEntityTypeStr(E_DXF_POLYLINE_ENTITY_TYPE type) const;
    // One "\t\t" line per set bit of 1, 2, 4 and 8; "No flags set." for 0.
    QString getSplineFlagStr(int flags) const;
    QString getPolylineFlagStr(int flags) const;
};
