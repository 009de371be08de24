// Small workspaces for the model's tests: a drawing of lines given by their end points, and
// the saved and reloaded form of a model.
#pragma once

#include "FioBuffers.h"

#include "dxf/DXFBoard.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"

#include <initializer_list>
#include <memory>

struct Segment {
    double x1, y1, x2, y2;
};

inline std::unique_ptr<DXFModel>
modelOfSegments(std::initializer_list<Segment> segments,
                E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE units = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES)
{
    DXFEntityList list;
    for (const Segment& s : segments)
        list.append(new DXFLine(DxfLineData{s.x1, s.y1, 0, s.x2, s.y2, 0}));
    return std::make_unique<DXFModel>(units, &list);
}

// The i-th shape of the drawing as it was adopted (the unassigned list's order at the start).
inline QList<DXFShape*> shapesOf(DXFModel& m)
{
    QList<DXFShape*> shapes;
    for (DXFModelItem* item : m.unassignedList()->childItems())
        if (auto* s = dynamic_cast<DXFShape*>(item))
            shapes.append(s);
    return shapes;
}

inline QByteArray savedModel(const DXFModel& m)
{
    return written([&](Fio* f) { return m.save(f); });
}

inline std::unique_ptr<DXFModel> reloaded(const DXFModel& m)
{
    Reader r(savedModel(m));
    return std::unique_ptr<DXFModel>(DXFModel::load(&r.fio));
}

inline DoubleRect boxOf(DXFModelItem* item)
{
    return item->getBoundingBox();
}
