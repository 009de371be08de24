// The spline data of a text or vector relief as the pattern body uses it.
#include "curves/SplineOutline.h"

#include "curves/PointPath.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VQuadraticSpline.h"

#include <memory>

// Wraps one SplineData as the pattern body's outline and forwards the outline calls to it. The
// wrapper holds one reference for its whole life, and a null argument is replaced by new empty
// data, so m_data can be used without a null test. Copies and transforms each return a new wrapper
// around a new data object, while setCenterline and update work on the held one.
SplineOutline::SplineOutline(SplineData* data) : m_data(data ? data : new SplineData()) {}

SplineOutline::~SplineOutline()
{
    // Other holders may share the data, so the reference is dropped rather than the object
    // deleted.
    SplineData::release(m_data);
}

PatternOutline* SplineOutline::copy() const
{
    // The new data shares the item list but has its own mode and transform, so setCenterline on
    // the copy leaves this outline alone.
    return new SplineOutline(new SplineData(*m_data));
}

PatternOutline* SplineOutline::deepCopy() const
{
    return new SplineOutline(m_data->deepCopy());
}

void SplineOutline::setCenterline(bool on)
{
    // Setting the mode it already has keeps the cached point path; only a real change marks it
    // stale.
    if (m_data->centerline != (on ? 1 : 0)) {
        m_data->centerline = on ? 1 : 0;
        m_data->setDirty();
    }
}

void SplineOutline::update()
{
    m_data->update();
}

TykMath::Rect2d SplineOutline::boundingBox() const
{
    return m_data->getBoundingBox();
}

PatternOutline* SplineOutline::rotated(double radians) const
{
    return new SplineOutline(m_data->rotated(radians));
}

PatternOutline* SplineOutline::flipped(bool horizontal, bool vertical) const
{
    return new SplineOutline(m_data->flipped(horizontal, vertical));
}

PatternOutline* SplineOutline::scaled(double sx, double sy, double sz) const
{
    return new SplineOutline(m_data->scaled(sx, sy, sz));
}

bool SplineOutline::save(Fio* fio) const
{
    return m_data->save(fio);
}

QList<PatternOutline::Item> SplineOutline::items() const
{
    QList<Item> out;
    // Points are passed on as stored, without the data's transform. A quadratic fills control1
    // alone; kinds other than the two Beziers set neither control point.
    for (const VSplineBase* s : m_data->splines->items) {
        Item item;
        item.kind = s->type();
        item.start = s->start;
        item.end = s->end;
        if (item.kind == VSplineBase::Quadratic) {
            item.control1 = static_cast<const VQuadraticSpline*>(s)->control;
        } else if (item.kind == VSplineBase::Cubic) {
            item.control1 = static_cast<const VCubicSpline*>(s)->control1;
            item.control2 = static_cast<const VCubicSpline*>(s)->control2;
        }
        out.append(item);
    }
    return out;
}

std::vector<uint32_t> SplineOutline::genMask(const TykMath::Rect2di& rect, bool) const
{
    // The path must be brought up to date first, since it is null until one is built and stale
    // after a change. A missing path, an empty rectangle or a failed fill all give an empty mask.
    m_data->update();
    const PointPath* path = m_data->getPointPath();
    if (!path || rect.width() <= 0 || rect.height() <= 0)
        return {};
    // The outline is filled whether or not its polylines touch.
    std::vector<uint32_t> codes;
    if (!PointPath::genMask(path->polylines(), rect, false, &codes))
        return {};
    return codes;
}
