// Workspaces for the view and list tests: drawings of lines, arcs and Beziers made in the test.
#pragma once

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"

#include <memory>

inline DXFLine* dxfLine(double x1, double y1, double x2, double y2)
{
    return new DXFLine(DxfLineData{x1, y1, 0, x2, y2, 0});
}

// Every entity becomes a shape of the unassigned list.
inline std::unique_ptr<DXFModel> dxfModelOf(std::initializer_list<DXFEntity*> entities)
{
    DXFEntityList list;
    for (DXFEntity* e : entities)
        list.append(e);
    return std::make_unique<DXFModel>(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, &list);
}

inline QList<DXFShape*> dxfShapes(DXFModel& m)
{
    QList<DXFShape*> out;
    for (DXFModelItem* item : m.unassignedList()->childItems())
        if (auto* s = qobject_cast<DXFShape*>(item))
            out.append(s);
    return out;
}
