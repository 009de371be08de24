// Text along a path: bends the straight outline of a line of glyphs along a
// polyline, each glyph rigid and turned to the path, or every point warped.
#include "curves/SplineData.h"

#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"
#include "geometry/Fatal.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void unhandled(int kind)
{
    tykFatal(QByteArray("Unhandled spline type: " + QByteArray::number(kind)).constData());
}

// Places one point of the straight text: anchor is where its piece sits
// along the text, offset how far the text is moved along the path.
TykMath::Point3d place(const QList<TykMath::Point2d>& path, const TykMath::Rect2d& box, double offset,
                       const TykMath::Point3d& p, double anchor)
{
    const qsizetype n = path.size();
    if (n == 0)
        return p;
    if (n == 1)
        return TykMath::Point3d(path[0].x + p.x - anchor, path[0].y + p.y, p.z);
    const double length = static_cast<double>(n - 1);
    // A text longer than the path is shrunk to fit; it is never stretched.
    const double w = box.x2 - box.x1;
    const double s = w > length ? length / w : 1.0;
    // The distance along the path is measured from the text's left edge.
    const double along = std::trunc((anchor + offset - box.x1) * s);
    const qsizetype i = static_cast<qsizetype>(std::clamp(along, 0.0, length));
    const TykMath::Point2d q = path[i];
    double dx, dy;
    if (i == 0) {
        dx = path[1].x - path[0].x;
        dy = path[1].y - path[0].y;
    } else if (i == n - 1) {
        dx = path[n - 1].x - path[n - 2].x;
        dy = path[n - 1].y - path[n - 2].y;
    } else {
        dx = path[i + 1].x - path[i - 1].x;
        dy = path[i + 1].y - path[i - 1].y;
    }
    const double phi = std::atan2(dy, dx);
    const double u = s * (p.x - anchor);
    const double v = s * p.y;
    return TykMath::Point3d(q.x + u * std::cos(phi) - v * std::sin(phi),
                            q.y + u * std::sin(phi) + v * std::cos(phi), p.z);
}

} // namespace

TykMath::Point3d SplineData::transformPoint(const QList<TykMath::Point2d>& path, const TykMath::Rect2d& box,
                                            const TykMath::Point3d& p, double anchor)
{
    return place(path, box, 0, p, anchor);
}

SplineData* SplineData::pathTransformed(const QList<TykMath::Point2d>& path, int alignment) const
{
    SplineList* source = baseSplines ? baseSplines : splines;

    // The straight text's extent: its drawn points and markers, untransformed.
    TykMath::Rect2d box;
    {
        const SplineData straight(source);
        box = straight.getBoundingBox();
    }
    // Right and centred text is moved by the room the path's length leaves,
    // so right-aligned text ends exactly at the path's end.
    const double w = box.x2 - box.x1;
    const double length = path.isEmpty() ? 0.0 : static_cast<double>(path.size() - 1);
    double offset = 0;
    if (length > w) {
        if (alignment == 2)
            offset = length - w;
        else if (alignment == 132)
            offset = (length - w) / 2;
    }

    // Rigid glyphs turn about their group's mean x.
    QList<double> centres;
    if (!warpToFit) {
        double sum = 0;
        int count = 0;
        auto close = [&]() {
            centres.append(count == 0 ? 0 : sum / count);
            sum = 0;
            count = 0;
        };
        for (const VSplineBase* item : source->items) {
            switch (item->type()) {
            case VSplineBase::Linear:
                sum += item->start.x + item->end.x;
                count += 2;
                break;
            case VSplineBase::Quadratic:
                sum += item->start.x + item->end.x + static_cast<const VQuadraticSpline*>(item)->control.x;
                count += 3;
                break;
            case VSplineBase::Cubic: {
                const auto* c = static_cast<const VCubicSpline*>(item);
                sum += c->start.x + c->end.x + c->control1.x + c->control2.x;
                count += 4;
                break;
            }
            case VSplineBase::Marker: break;
            case VSplineBase::Spacer: close(); break;
            default: tykFatal("Unhandled spline type");
            }
        }
        close();
    }

    auto* bent = new SplineData(*this);
    SplineList::release(bent->splines);
    SplineList::release(bent->baseSplines);
    bent->splines = new SplineList;
    bent->baseSplines = source;
    source->addRef();

    qsizetype group = 0;
    auto at = [&](const TykMath::Point3d& p) {
        // A rigid glyph hangs on the path at its own mean x; the placement
        // measures that from the text's left edge.
        const double anchor = warpToFit ? p.x : centres.value(group);
        return place(path, box, offset, p, anchor);
    };
    for (const VSplineBase* item : source->items) {
        switch (item->type()) {
        case VSplineBase::Spacer:
            bent->splines->append(new VSpacerSpline());
            ++group;
            break;
        case VSplineBase::Linear:
            bent->splines->append(new VLinearSpline(at(item->start), at(item->end)));
            break;
        case VSplineBase::Marker:
            bent->splines->append(new VMarkerSpline(at(item->start), at(item->end)));
            break;
        case VSplineBase::Quadratic:
            bent->splines->append(new VQuadraticSpline(
                at(item->start), at(static_cast<const VQuadraticSpline*>(item)->control), at(item->end)));
            break;
        case VSplineBase::Cubic: {
            const auto* c = static_cast<const VCubicSpline*>(item);
            bent->splines->append(
                new VCubicSpline(at(c->start), at(c->control1), at(c->control2), at(c->end)));
            break;
        }
        default: unhandled(item->type());
        }
    }
    return bent;
}
