/*
 * Turns vertices into line and arc segments by holding on to the previous vertex and joining it to
 * each new one. Vertices are mirrored on entry, then close may feed the first one in again, and
 * take hands the result out. No vertex may follow a successful take, as the polyline is gone by
 * then.
 */
#include "dxf/DXFPolylineBuilder.h"

#include "dxf/DXFCircularArc.h"
#include "dxf/DXFGeometry.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFPolyline.h"

#include <cmath>

// Counts of zero or less become -1, so addVertex never reports the end by itself.
DXFPolylineBuilder::DXFPolylineBuilder(int expectedVertexCount, bool closed, bool mirrored)
    : _expectedVertexCount(expectedVertexCount > 0 ? expectedVertexCount : -1), _closed(closed), _mirrored(mirrored),
      _pPolyline(std::make_unique<DXFPolyline>())
{
}

DXFPolylineBuilder::~DXFPolylineBuilder() = default;

bool DXFPolylineBuilder::addVertex(const DxfVertexData& vertex)
{
    DxfVertexData c = vertex;
    if (_mirrored) {
        // Seen from below: x runs the other way and every bulge turns the other way.
        c.x = -c.x;
        c.bulge = -c.bulge;
    }
    return _take(c);
}

bool DXFPolylineBuilder::_take(const DxfVertexData& c)
{
    if (_pPreviousVertex) {
        const DxfVertexData& p = *_pPreviousVertex;
        // Exact comparison. A repeated point makes no segment but still counts, and its bulge
        // shapes the next one.
        if (!(p.x == c.x && p.y == c.y)) {
            if (p.bulge != 0.0) {
                DoublePoint centre;
                double z = 0.0, radius = 0.0;
                DXFArcRange range;
                DXFGeometry::calculateCircularArcData(DoublePoint(p.x, p.y), p.bulge, DoublePoint(c.x, c.y), &centre,
                                                      &z, &radius, &range);
                DxfArcData arc;
                arc.cx = centre.x;
                arc.cy = centre.y;
                arc.radius = radius;
                arc.angle1 = range.start() * 180.0 / M_PI;
                arc.angle2 = range.end() * 180.0 / M_PI;
                auto* segment = new DXFCircularArc(arc);
                if (p.bulge > 0)
                    segment->swapEndPoints();
                _pPolyline->append(segment);
            } else {
                DxfLineData line;
                line.x1 = p.x;
                line.y1 = p.y;
                line.x2 = c.x;
                line.y2 = c.y;
                _pPolyline->append(new DXFLine(line));
            }
        }
    } else {
        _firstVertex = c;
    }
    _pPreviousVertex = std::make_unique<DxfVertexData>(c);
    ++_vertexCount;
    return _expectedVertexCount > 0 && _vertexCount >= _expectedVertexCount;
}

void DXFPolylineBuilder::close()
{
    // The closing segment takes the last vertex's bulge. Corners (0,0), (1,0), (1,1), (0,1) give
    // three lines, and this adds the fourth.
    if (_closed && _pPreviousVertex &&
        (_pPreviousVertex->x != _firstVertex.x || _pPreviousVertex->y != _firstVertex.y))
        _take(_firstVertex); // already mirrored when it was first taken
}

DXFPolyline* DXFPolylineBuilder::take()
{
    if (_pPolyline->_entityList.isEmpty())
        return nullptr;
    return _pPolyline.release();
}
