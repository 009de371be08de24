// Spline outlines: sharing of the item list, copies, transformed views, the
// drawable cache, drawing and the record.
#include "curves/SplineData.h"

#include "bits/Bit.h"
#include "core/Fio.h"
#include "curves/CenterlinePointPath.h"
#include "curves/CurveView.h"
#include "curves/PointPath.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"
#include "geometry/Fatal.h"
#include "geometry/PathIterator.h"
#include "geometry/PathList.h"
#include "geometry/Quaternion.h"
#include "patterns/PatternAlloc.h"

#include <QtDebug>

#include <cmath>

namespace {

// A copy of one item, its points passed through map; spacers come out at the origin.
template <typename Map> VSplineBase* copyItem(const VSplineBase* item, Map map)
{
    // The caller owns the new item. The casts below rely on type() matching the real class, so a
    // new kind of item needs its own case here, and a check in withinReach if it has control
    // points.
    switch (item->type()) {
    case VSplineBase::Spacer: return new VSpacerSpline();
    case VSplineBase::Linear: return new VLinearSpline(map(item->start), map(item->end));
    case VSplineBase::Marker: return new VMarkerSpline(map(item->start), map(item->end));
    case VSplineBase::Quadratic: {
        const auto* q = static_cast<const VQuadraticSpline*>(item);
        return new VQuadraticSpline(map(q->start), map(q->control), map(q->end));
    }
    case VSplineBase::Cubic: {
        const auto* c = static_cast<const VCubicSpline*>(item);
        return new VCubicSpline(map(c->start), map(c->control1), map(c->control2), map(c->end));
    }
    default: tykFatal("unknown spline type");
    }
}

bool writeTransform(Fio* fio, const TykMath::Transform3d& t)
{
    const TykMath::Transform3dMatrix& m = t.matrix;
    // The order is matrix by rows, rotation with w first, then translation. readTransform picks
    // the values by index, so a change of order here has to be made there too.
    const double values[16] = {m.a11,        m.a12,           m.a13,           m.a21,
                               m.a22,        m.a23,           m.a31,           m.a32,
                               m.a33,        t.rotation.w,    t.rotation.x,    t.rotation.y,
                               t.rotation.z, t.translation.x, t.translation.y, t.translation.z};
    for (double v : values)
        if (!fio->writeFloat(v))
            return false;
    return true;
}

bool readTransform(Fio* fio, TykMath::Transform3d* t)
{
    // All sixteen values are read before t is touched, so a short record leaves the caller's
    // transform unchanged.
    double v[16];
    for (double& x : v)
        if (!fio->readFloat(&x))
            return false;
    t->setMatrix(TykMath::Transform3dMatrix(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
    t->setRotation(TykMath::Quaternion(v[9], v[10], v[11], v[12]));
    t->setTranslation(v[13], v[14], v[15]);
    return true;
}

} // namespace

// There is no addRef here: the new list's first reference becomes this object's own, and the
// destructor gives it back.
SplineData::SplineData() : splines(new SplineList()) {}

SplineData::SplineData(SplineList* list) : splines(list)
{
    // The list is shared with whoever passed it in, so this reference balances the release in the
    // destructor.
    splines->addRef();
}

// Both lists are shared, not cloned, so a change to their items shows in the copy as well. The
// drawable cache is left out: each destructor deletes its own pointPath, and a shared pointer
// would be deleted twice.
SplineData::SplineData(const SplineData& other)
    : splines(other.splines), baseSplines(other.baseSplines), transform(other.transform),
      centerline(other.centerline), bit(other.bit), warpToFit(other.warpToFit)
{
    splines->addRef();
    if (baseSplines)
        baseSplines->addRef();
}

SplineData::SplineData(PathList* paths) : splines(new SplineList())
{
    for (int i = 0; i < paths->count(); ++i) {
        const Path* path = paths->at(i);
        if (path->isEmpty())
            continue;
        const PathIterator it(path, PathIterator::Plain);
        // Start and steps are stored multiplied by the path's scale, so both are divided by it. At
        // scale 100 a start of 250 becomes 2.5, and a step of 100 from there ends at 3.5. Holding
        // the scale as a double keeps the fractions.
        const double r = path->scale();
        double x = path->startX() / r;
        double y = path->startY() / r;
        for (int s = 0; s < path->stepCount(); ++s) {
            const PathIterator::Delta& d = it.table[Path::stepCode(path->step(s))];
            const double nx = x + d.dx / r;
            const double ny = y + d.dy / r;
            // Traced outlines are not charged to the recorded size.
            splines->items.append(new VLinearSpline(TykMath::Point3d(x, y, 0), TykMath::Point3d(nx, ny, 0)));
            x = nx;
            y = ny;
        }
    }
}

SplineData::~SplineData()
{
    SplineList::release(splines);
    SplineList::release(baseSplines);
    delete pointPath;
}

void SplineData::release(SplineData* data)
{
    // fetch_sub returns the count before the decrement. With two holders the first release sees 2
    // and keeps the object, and the second sees 1 and deletes it. The acquire-release order makes
    // the other holders' writes visible before the delete.
    if (data && data->refCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete data;
}

SplineData* SplineData::deepCopy() const
{
    // The copy constructor first shares both lists; then splines alone is replaced by a list of
    // cloned items. baseSplines stays shared with the source.
    auto* copy = new SplineData(*this);
    auto* list = new SplineList();
    for (const VSplineBase* item : std::as_const(splines->items))
        list->append(copyItem(item, [](const TykMath::Point3d& p) { return p; }));
    // This drops only the reference the copy took. The source still holds its own, so its list
    // survives.
    SplineList::release(copy->splines);
    copy->splines = list;
    return copy;
}

SplineData* SplineData::deepCopyWithTransform() const
{
    SplineData* copy = deepCopy();
    // Items can be swapped in place because deepCopy gave this list to the copy alone. The old
    // item is deleted only after its points have been read.
    for (VSplineBase*& item : copy->splines->items) {
        VSplineBase* mapped =
            copyItem(item, [this](const TykMath::Point3d& p) { return transform.mapped(p); });
        delete item;
        item = mapped;
    }
    // The points now carry the transform, so it is reset; otherwise it would be applied a second
    // time.
    copy->transform = TykMath::Transform3d();
    return copy;
}

SplineData* SplineData::transformedCopy() const
{
    // A view costs no item copies: it shares the list and takes over the transform. The list
    // constructor does not carry over centerline, bit, baseSplines or warpToFit. The rotated,
    // flipped, scaled and translated variants all start from here and change only the view's
    // transform.
    auto* copy = new SplineData(splines);
    copy->transform = transform;
    return copy;
}

SplineData* SplineData::rotated(double angle) const
{
    SplineData* copy = transformedCopy();
    copy->transform.rotate(TykMath::Quaternion(TykMath::Vector3d(0, 0, 1), angle));
    return copy;
}

SplineData* SplineData::flipped(bool horizontal, bool vertical) const
{
    SplineData* copy = transformedCopy();
    // A mirror is a scale by -1 along the chosen axis: flipped(true, false) scales by (-1, 1, 1).
    copy->transform.scale(TykMath::Vector3d(horizontal ? -1 : 1, vertical ? -1 : 1, 1));
    return copy;
}

SplineData* SplineData::scaled(double s) const
{
    return scaled(s, s, s);
}

SplineData* SplineData::scaled(double sx, double sy, double sz) const
{
    SplineData* copy = transformedCopy();
    copy->transform.scale(TykMath::Vector3d(sx, sy, sz));
    return copy;
}

SplineData* SplineData::translated(const TykMath::Vector3d& v) const
{
    SplineData* copy = transformedCopy();
    copy->transform.translate(v);
    return copy;
}

void SplineData::update() const
{
    // The cache is rebuilt only when dirty is set, so code that changes the items, the bit or the
    // mode has to set it. Although const, this method replaces members without a lock, so one
    // object must not be updated from two threads at once.
    if (!dirty)
        return;
    delete pointPath;
    // The pointer is cleared before the new path is built, so that a constructor that throws does
    // not leave a deleted path for the destructor.
    pointPath = nullptr;
    // A deleted bit is dropped before anything reads it.
    if (bit && !Bit::bits().contains(bit))
        bit = nullptr;
    if (centerline == 1)
        pointPath = new CenterlinePointPath(this, bit);
    else
        pointPath = new PointPath(this);
    markerBoxValid = false;
    for (const VSplineBase* item : std::as_const(splines->items)) {
        if (item->type() != VSplineBase::Marker)
            continue;
        if (!markerBoxValid) {
            // The first marker sets the box outright, since a union would take in whatever the box
            // held from an earlier update.
            markerBox = TykMath::Rect2d(item->start.x, item->start.y, 0, 0);
            markerBox.x2 = item->end.x;
            markerBox.y2 = item->end.y;
            markerBoxValid = true;
        } else {
            markerBox |= TykMath::Point2d(item->start.x, item->start.y);
            markerBox |= TykMath::Point2d(item->end.x, item->end.y);
        }
    }
    // The flag is cleared last, so an update cut short by an exception is done again on the next
    // call.
    dirty = false;
}

TykMath::Rect2d SplineData::getBoundingBox() const
{
    update();
    TykMath::Rect2d box = pointPath->boundingBox();
    // The marker box was gathered from the raw item points, so it goes through the transform
    // before it joins the path's box.
    if (markerBoxValid) {
        const TykMath::Point3d a = transform.mapped(TykMath::Point3d(markerBox.x1, markerBox.y1, 0));
        const TykMath::Point3d b = transform.mapped(TykMath::Point3d(markerBox.x2, markerBox.y2, 0));
        box |= TykMath::Rect2d(TykMath::Point2d(a.x, a.y), TykMath::Point2d(b.x, b.y));
    }
    return box;
}

void SplineData::draw(CurveView* view) const
{
    update();
    const double u = view->unitsPerPixel();
    // Points closer than three quarters of a pixel to the last one kept are thinned out, compared
    // as squares to spare a root. At 2 units per pixel the limit is 1.5 units and t is 2.25: an
    // offset of (1, 1) gives 2 and is skipped, while (1.5, 0) is kept.
    const double t = (0.75 * u) * (0.75 * u);
    for (const QList<TykMath::Point2d>& line : pointPath->polylines()) {
        QList<QPointF> strip;
        if (!line.isEmpty()) {
            TykMath::Point2d last = line.first();
            strip.append(QPointF(last.x, last.y));
            for (qsizetype i = 1; i < line.size(); ++i) {
                const TykMath::Point2d& p = line[i];
                const double dx = p.x - last.x;
                const double dy = p.y - last.y;
                // The distance runs from the last point kept, so many tiny steps still add up to a
                // drawn one. The final point is taken at any distance, so the line reaches its
                // true end.
                if (i == line.size() - 1 || dx * dx + dy * dy >= t) {
                    strip.append(QPointF(p.x, p.y));
                    last = p;
                }
            }
        }
        view->drawLineStrip(strip);
    }
}

bool SplineData::operator==(const SplineData& other) const
{
    // Lists are compared by address, not by content: a copy-constructed object equals its source,
    // but a deepCopy does not, even with identical items.
    return splines == other.splines && baseSplines == other.baseSplines && transform == other.transform &&
           centerline == other.centerline && bit == other.bit && warpToFit == other.warpToFit;
}

bool SplineData::save(Fio* fio) const
{
    if (!fio->writeMagic(RecordMagic, RecordVersion))
        return false;
    bool written = false;
    if (!fio->writeTag(RecordMagic, const_cast<SplineData*>(this), &written))
        return false;
    // An object already written to this file is stored as its tag alone; load then hands out the
    // shared object instead of reading a body.
    if (written)
        return true;
    // Only the list of live bits is asked: a destroyed bit is never touched.
    if (bit && !Bit::bits().contains(bit)) {
        qDebug("SplineData::save: DEAD bit -- dropping it");
        bit = nullptr;
    }
    // The flag tells the reader whether a bit record follows. It is written after the check above,
    // so a dropped bit is stored as 0.
    if (!fio->writeInt(centerline) || !fio->writeInt(bit ? 1 : 0))
        return false;
    if (bit && !bit->save(fio))
        return false;
    if (!fio->writeInt(warpToFit ? 1 : 0) || !writeTransform(fio, transform))
        return false;
    if (!splines->save(fio) || !fio->writeInt(baseSplines ? 1 : 0))
        return false;
    return !baseSplines || baseSplines->save(fio);
}

namespace {

// Spline data is sampled along its drawn length and becomes a pattern's
// outline, whose sides are ints: a point beyond 2^29 under the transform (or
// not finite) is none a writer made, and the same bound as the pattern
// readers' outline check refuses it.
bool withinReach(const SplineList* list, const TykMath::Transform3d& transform)
{
    // A null list passes, because load also hands in baseSplines, which is absent in version 1
    // records and optional in later ones.
    if (!list)
        return true;
    auto fits = [&](const TykMath::Point3d& p) {
        const TykMath::Point3d q = transform.mapped(p);
        return withinOutlineReach(q.x) && withinOutlineReach(q.y) && withinOutlineReach(q.z);
    };
    for (const VSplineBase* item : list->items) {
        // The points are judged after the transform, so small coordinates under a huge scale are
        // refused too.
        if (!fits(item->start) || !fits(item->end))
            return false;
        if (item->type() == VSplineBase::Quadratic &&
            !fits(static_cast<const VQuadraticSpline*>(item)->control))
            return false;
        if (item->type() == VSplineBase::Cubic) {
            const auto* cubic = static_cast<const VCubicSpline*>(item);
            if (!fits(cubic->control1) || !fits(cubic->control2))
                return false;
        }
    }
    return true;
}

} // namespace

SplineData* SplineData::load(Fio* fio, Board* board)
{
    const unsigned short version = fio->readVerifyMagic(RecordMagic, RecordVersion);
    if (!version)
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return nullptr;
    if (known) {
        // A second holder of the same object: it shares it rather than owning it twice.
        auto* shared = static_cast<SplineData*>(known);
        // The caller gets a reference of its own and gives it back through release, just as for a
        // newly loaded object.
        shared->addRef();
        return shared;
    }
    auto* data = new SplineData();
    // Registered before the bit is read: the writer numbered this object's
    // tag before the bit's, and the reader must number them in the same order.
    fio->setTag(RecordMagic, data);
    const auto fail = [&]() -> SplineData* {
        // Tags are forgotten before the delete, or a later record could resolve to freed memory. A
        // list with a single reference dies with data, so its tag goes too; a list held elsewhere
        // stays registered.
        for (const SplineList* list : {data->splines, data->baseSplines})
            if (list && list->refs() == 1)
                fio->forgetTag(SplineList::RecordMagic, list);
        fio->forgetTag(RecordMagic, data);
        delete data;
        return nullptr;
    };
    int mode = 0;
    int hasBit = 0;
    if (!fio->readInt(&mode) || !fio->readInt(&hasBit))
        return fail();
    if (hasBit != 0) {
        data->bit = Bit::load(fio, board);
        if (!data->bit) {
            // An error already set while reading the bit is kept, as it tells more than this
            // general one.
            if (fio->errorText.isEmpty())
                fio->setError(QStringLiteral("Spline data refers to a bit that could not be read"));
            return fail();
        }
    }
    // Version 1 records have no such field, so they load with warpToFit on.
    int warp = 1;
    if (version >= 2 && !fio->readInt(&warp))
        return fail();
    TykMath::Transform3d transform;
    if (!readTransform(fio, &transform))
        return fail();
    SplineList* items = SplineList::load(fio);
    if (!items)
        return fail();
    // The empty list from the constructor is released before it is replaced. Until then data holds
    // a valid list, so fail() works at every step.
    SplineList::release(data->splines);
    data->splines = items;
    if (version >= 2) {
        int hasBase = 0;
        if (!fio->readInt(&hasBase))
            return fail();
        if (hasBase != 0) {
            data->baseSplines = SplineList::load(fio);
            if (!data->baseSplines)
                return fail();
        }
    }
    // Both lists are tested against the transform just read, which is still a local here; data
    // receives it only once the check has passed.
    if (!withinReach(data->splines, transform) || !withinReach(data->baseSplines, transform)) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return fail();
    }
    data->centerline = mode;
    data->warpToFit = warp != 0;
    data->transform = transform;
    return data;
}
