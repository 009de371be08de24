// Text and colour rules of the board view's dimensions and markers.
#include "views/BoardWinUtil.h"

#include "constraints/ConsValue.h"
#include "constraints/Vertex.h"

#include <algorithm>

GLWin::Color BoardWinUtil::vertexColor(const Vertex* vertex)
{
    // A null vertex gets the same Red as a type the switch does not list.
    if (!vertex)
        return GLWin::Red;
    switch (vertex->vertexType) {
    case Vertex::OutlinePoint: return vertex->join == Vertex::TangentJoin ? GLWin::Magenta : GLWin::Red;
    case Vertex::MidPoint:
    case Vertex::ConstructionPoint: return GLWin::Yellow;
    case Vertex::RotationHandle:
    case Vertex::DistancePoint: return GLWin::Green;
    }
    return GLWin::Red;
}

// With decimals 3, 1.5 prints as "1.500" and is cut to "1.5"; a request for 0 decimals is raised
// to 1.
QString BoardWinUtil::fmtFloat(double x, int decimals)
{
    QString s = QString::asprintf("%.*f", std::max(1, decimals), x);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    // Infinity and NaN print without a point and are returned as they are.
    if (point < 0)
        return s;
    qsizetype end = s.size();
    // Stopping at point + 2 keeps one decimal: "2.000" has its point at 1, so end falls from 5 to
    // 3.
    while (end > point + 2 && s[end - 1] == QLatin1Char('0'))
        --end;
    s.truncate(end);
    return s;
}

QString BoardWinUtil::fmtLabel(const ConsValue* value, double x, int decimals)
{
    // The number alone is the fallback for a null value, an empty name or one of 56 characters or
    // more.
    const QString number = fmtFloat(x, decimals);
    // Very long names are left out rather than crowding the board.
    if (value && !value->name.isEmpty() && value->name.toLatin1().size() < 56)
        return value->name + QLatin1Char('=') + number;
    return number;
}
