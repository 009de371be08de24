// A small picture of a carving tool's outline, drawn from the half profile
// and mirrored into a symmetric shape.
#pragma once

#include "widgets/IconFactory.h"

#include <QPolygon>

class CarveToolIF : public IconFactory {
public:
    CarveToolIF() = default;

    void setPoints(const QPolygon& points) { m_points = points; }
    // A start point followed by triples of Bezier control points; the caller
    // owns the result.
    static QPixmap* buildPixmap(const QPolygon& points, int size, bool grey, bool highlight);

private:
    QPolygon m_points;
};
