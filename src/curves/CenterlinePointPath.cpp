// Centre-line tool paths of spline outlines, group by group.
#include "curves/CenterlinePointPath.h"

#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VSplineBase.h"

CenterlinePointPath::CenterlinePointPath(const SplineData* data, Bit* bit) : PointPath(data), m_bit(bit)
{
    initGroupCounts(data);
}

CenterlinePointPath::CenterlinePointPath(const Polylines& polylines, Bit* bit)
    : PointPath(polylines), m_bit(bit)
{
    if (!polylines.isEmpty())
        m_groupCounts.append(int(polylines.size()));
}

CenterlinePointPath::~CenterlinePointPath() = default;

void CenterlinePointPath::initGroupCounts(const SplineData* data)
{
    m_groupCounts.clear();
    int count = 0;
    const VSplineBase* previous = nullptr;
    for (const VSplineBase* item : std::as_const(data->splines->items)) {
        if (item->type() == VSplineBase::Spacer) {
            if (count)
                m_groupCounts.append(count);
            count = 0;
            continue;
        }
        if (item->type() == VSplineBase::Marker)
            continue;
        if (!previous || item->start != previous->end)
            ++count;
        previous = item;
    }
    if (count)
        m_groupCounts.append(count);
}

PathList CenterlinePointPath::getPaths(int, double, bool, bool, bool) const
{
    return m_centerlinePaths;
}

QList<Voronoi::SegmentChain*> CenterlinePointPath::genCenterlines(const Polylines&) const
{
    return {};
}
