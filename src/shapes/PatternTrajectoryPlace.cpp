// Placing a trajectory's copies along its path, the offset curve, dragging a
// bundle, and the preview render that gives the trajectory pattern.
#include "shapes/PatternTrajectory.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "curves/SplineData.h"
#include "geometry/Path.h"
#include "geometry/Quaternion.h"
#include "geometry/Rect2d.h"
#include "geometry/Transform3d.h"
#include "paths/SmPath.h"
#include "shapes/PatternBundle.h"
#include "shapes/TrajectoryOffsetCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

using TykMath::Point3d;
using TykMath::Quaternion;
using TykMath::Rect2d;
using TykMath::Transform3d;
using TykMath::Vector3d;

namespace {

constexpr double Pi = 3.14159265358979323846;
// The samples of a smooth path with their running arc length.
struct Polyline {
    // Borrowed from the path, not copied: the SmPath must outlive the Polyline, since x() and y()
    // read through this pointer. It stays null, with n at 0, for a null path.
    const QList<double>* s = nullptr;
    long n = 0;
    std::vector<double> arc; // arc[k]: length from sample 0 to sample k

    explicit Polyline(const SmPath* path)
    {
        if (!path)
            return;
        s = &path->samples();
        n = path->sampleCount();
        arc.resize(size_t(std::max(n, 0L)));
        for (long k = 1; k < n; ++k)
            arc[size_t(k)] = arc[size_t(k - 1)] + std::hypot(x(k) - x(k - 1), y(k) - y(k - 1));
    }
    // The samples lie three doubles to a point, so sample k starts at index 3k; the third value is
    // not read here.
    double x(long k) const { return (*s)[qsizetype(k * 3)]; }
    double y(long k) const { return (*s)[qsizetype(k * 3 + 1)]; }
    long clamp(long k) const { return std::clamp(k, 0L, std::max(n - 1, 0L)); }
    double length() const { return n >= 2 ? arc[size_t(n - 1)] : 0; }

    // The unit tangent: forward at the start, backward at the end, central between.
    void tangent(long k, double* tx, double* ty) const
    {
        *tx = *ty = 0;
        if (n <= 0)
            return;
        const long kk = std::min(k, n - 1);
        // With 10 samples, k = 5 spans samples 4 to 6, k = 0 spans 0 to 1 and k = 9 spans 8 to 9.
        // A single sample gives a == b and so a zero tangent.
        const long a = std::max(kk, 1L) - 1, b = std::min(std::max(kk, 0L) + 1, n - 1);
        double dx = x(b) - x(a), dy = y(b) - y(a);
        const double len = std::hypot(dx, dy);
        // Coinciding samples leave the vector at zero instead of dividing by zero; normal() is
        // then zero too.
        if (len > 0) {
            dx /= len;
            dy /= len;
        }
        *tx = dx;
        *ty = dy;
    }
    // The normal (t.y, -t.x): a positive normal offset moves along it.
    void normal(long k, double* nx, double* ny) const
    {
        double tx = 0, ty = 0;
        tangent(k, &tx, &ty);
        *nx = ty;
        *ny = -tx;
    }
    // The sample about |d| of arc length from start, towards higher indices
    // when d >= 0: the nearer of the two samples bracketing that length.
    long indexAtDistance(long start, double d) const
    {
        if (n <= 0)
            return 0;
        start = clamp(start);
        if (d == 0 || !std::isfinite(d))
            return start;
        const double target = arc[size_t(start)] + d;
        if (target <= 0)
            return 0;
        // Lengths past the end stop at the last sample, on a closed path too: there is no wrapping
        // round to the start.
        if (target >= arc[size_t(n - 1)])
            return n - 1;
        // The running length never decreases, so it can be searched by halves. With arc 0, 3, 7
        // and target 4, hi is 2 and lo is 1; sample 1 wins, being 1 away against 3. A tie goes to
        // the lower index.
        const auto it = std::lower_bound(arc.begin(), arc.end(), target);
        const long hi = long(it - arc.begin()), lo = std::max(hi - 1, 0L);
        return (arc[size_t(hi)] - target) < (target - arc[size_t(lo)]) ? hi : lo;
    }
};

// Collects the carvings of face 0 into a list first, so that callers can remove or move them
// without disturbing a running iterator. The trajectory's outline carving is in the list as well.
void faceCarvings(Board* board, QList<Carving*>* out)
{
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true))
        out->append(static_cast<Carving*>(node));
}

// The bundle's outline about the origin, turned by its angle and sized to
// its carving (baked, no transform left).
SplineData* baseOutline(const PatternBundle& b)
{
    // Needs a non-null outline and the bundle's width and height already taken from its carving,
    // as update() does just before the call.
    const Rect2d box = b.outline->getBoundingBox();
    SplineData* centred = b.outline->translated(Vector3d(-(box.x1 + box.x2) * 0.5, -(box.y1 + box.y2) * 0.5, 0));
    SplineData* baked = centred->deepCopyWithTransform();
    SplineData::release(centred);
    Transform3d t;
    t.rotate(Quaternion(Vector3d(0, 0, -1), b.angle * Pi / 180));
    baked->transform = t;
    baked->setDirty();
    const Rect2d turned = baked->getBoundingBox();
    // Measured on the turned outline, because width and height are those of the turned carving. A
    // negative size mirrors: a turned width of 40 and a bundle width of -80 give a factor of -2.
    // An outline without extent keeps factor 1, which avoids a division by zero.
    const double sx = turned.width() != 0 ? b.width / turned.width() : 1;
    const double sy = turned.height() != 0 ? b.height / turned.height() : 1;
    t.scale(Vector3d(sx, sy, 0));
    baked->transform = t;
    baked->setDirty();
    const Rect2d sized = baked->getBoundingBox();
    // Turning can move the middle of the box off the origin, so it is measured again and centred.
    // The origin is the point update() puts on the path.
    t.translate(Vector3d(-(sized.x1 + sized.x2) * 0.5, -(sized.y1 + sized.y2) * 0.5, 0));
    baked->transform = t;
    baked->setDirty();
    SplineData* out = baked->deepCopyWithTransform();
    SplineData::release(baked);
    return out;
}

} // namespace

SmPath* PatternTrajectory::getOffset(SmPath* path, double d)
{
    if (!path || path->sampleCount() <= 0 || !std::isfinite(d))
        return nullptr;
    // The side in force is part of the key, because it decides which side is tried first. A hit
    // also replays the side change the original call made, and an entry without a curve remembers
    // a failure.
    if (const OffsetCache::Entry* e = offsetCache->find(path->samples(), d, offsetSide)) {
        offsetSide = e->sideOut;
        // The caller deletes the result, so it gets a copy and the cache keeps its own.
        return e->curve ? new SmPath(*e->curve) : nullptr;
    }
    OffsetCache::Entry entry;
    entry.samples = path->samples();
    entry.distance = d;
    entry.sideIn = offsetSide;
    const Polyline line(path);
    double nx = 0, ny = 0;
    line.normal(0, &nx, &ny);
    // Where the start of the wanted curve should land; the sign of d picks the side. The wrong
    // side starts about 2|d| away, so the half |d| limit in attempt() tells them apart: for d = 10
    // the start must lie within 5. A distance of 0 cannot pass and gives null.
    const double ex = line.x(0) + nx * d, ey = line.y(0) + ny * d;
    auto attempt = [&](bool side) -> SmPath* {
        Path raster(1);
        path->offset(std::fabs(d), side, &raster, true, false);
        auto* curve = new SmPath(raster);
        curve->evaluate(1.0);
        if (curve->sampleCount() > 0) {
            double fx = 0, fy = 0;
            curve->getPoint(0, fx, fy);
            if (std::hypot(fx - ex, fy - ey) < std::fabs(d) * 0.5)
                return curve;
        }
        delete curve;
        return nullptr;
    };
    SmPath* found = attempt(offsetSide);
    if (!found) {
        // The side that worked last is tried first, then the other. If both fail the member stays
        // changed, and the cache entry records that state too.
        offsetSide = !offsetSide;
        found = attempt(offsetSide);
    }
    entry.sideOut = offsetSide;
    if (found)
        entry.curve = std::make_shared<SmPath>(*found);
    offsetCache->add(std::move(entry));
    return found;
}

void PatternTrajectory::update(bool dragOnly)
{
    if (!dirty)
        return;
    // Done before the path is checked, so a trajectory without a usable path is left with no old
    // placements.
    for (PatternBundle* b : std::as_const(bundles))
        b->clearPlacements();
    SmPath* own = board && trajectoryCarving ? trajectoryCarving->getSmPath() : nullptr;
    if (!own || own->sampleCount() <= 0) {
        dirty = false;
        return;
    }
    const double upm = board->upm;
    const Polyline path(own);
    const long N = path.n;
    // Ends closer than 1/64 of a measure unit count as joined: 2 board units when upm is 128.
    const bool closed = std::hypot(path.x(0) - path.x(N - 1), path.y(0) - path.y(N - 1)) < upm * 0.015625;
    QList<Carving*> carvings;
    faceCarvings(board, &carvings);
    // Goes by the carvings on the face, not by the bundles: a bundle whose carving is not there
    // keeps no placements, and a carving without a bundle is passed over.
    for (Carving* c : std::as_const(carvings)) {
        PatternBundle* b = getWritableBundle(c);
        if (!b || !b->outline)
            continue;
        b->clearPlacements();
        double cx = 0, cy = 0, cw = 0, ch = 0;
        c->dimensions(&cx, &cy, &cw, &ch);
        // The sign carries the flip into baseOutline() and genPreview(), so both sizes must be set
        // before the outline is built.
        b->width = c->hFlipped ? -wholeUnits(cw) : wholeUnits(cw);
        b->height = c->vFlipped ? -wholeUnits(ch) : wholeUnits(ch);
        SplineData* base = baseOutline(*b);

        const double indent = b->tangentOffset * upm;
        const double normalDistance = b->normalOffset * upm;
        // Null when no curve is wanted or none fits; the copies then follow the carving's own path
        // and are shifted along its normal one by one.
        SmPath* offset = normalDistance != 0 && b->offsetCurve ? getOffset(own, normalDistance) : nullptr;
        const Polyline* along = &path;
        Polyline offsetLine(offset);
        if (offset && offsetLine.n > 0)
            along = &offsetLine;
        const long first = along->indexAtDistance(0, indent);
        // A centred row is measured over the whole path, and its indent is replaced further down.
        const long start = b->center ? 0 : first;
        const double available = along->n > 0 ? along->length() - along->arc[size_t(along->clamp(start))] : 0;

        long n = 0;
        double step = 0;
        long index = first;
        // A drag shows one copy at the indent, without centring, and leaves count and spacing as
        // they are.
        if (dragOnly) {
            n = 1;
        } else {
            if (!b->equalSpacing && b->spacingSet != 0) {
                step = std::min(upm * b->spacing, available);
                if (!(step > 0)) {
                    n = 0; // a zero step places nothing; the count stays
                } else if (b->count == 1) {
                    // A count of 1 lets the length decide. With 100 units available and a step of
                    // 30, an open path takes 4 copies and a closed one 3, since its end meets its
                    // start.
                    n = long(std::floor(available / step)) + (closed ? 0 : 1);
                    b->count = int(std::min(n, 1L << 20));
                } else {
                    // A larger count is an upper limit and can only shrink here: width 20, 100
                    // available and a step of 30 allow 5 copies, so a count of 8 becomes 5.
                    n = std::min(long(std::floor((b->width + available) / step)) + 1, long(b->count));
                    b->count = int(n);
                }
            } else {
                n = b->count;
                step = available;
                // A closed path has as many gaps as copies, an open one a gap fewer: 4 copies over
                // 120 units stand 30 apart when closed and 40 when open.
                if (n > 1)
                    step = closed ? available / n : available / (n - 1);
                b->spacing = step / upm;
            }
            // Half of the length the row leaves free goes before the first copy: 3 copies 30 apart
            // on 100 units start at 20.
            if (b->center)
                index = along->indexAtDistance(0, (available - double(n - 1) * step) * 0.5);
        }
        // No path can carry more copies than it has samples.
        n = std::min(n, std::max(along->n, 1L));
        for (long i = 0; i < n; ++i) {
            double tx = 0, ty = 0;
            along->tangent(index, &tx, &ty);
            // The y is negated because the turn below is about -z; the two signs cancel and the
            // copy's x axis lies along the path.
            const double a = std::atan2(-ty, tx);
            const long k = along->clamp(index);
            double px = along->x(k), py = along->y(k);
            // A fitted offset curve already includes the normal distance; adding it there would
            // shift the copies twice.
            if (along == &path) {
                double nx = 0, ny = 0;
                path.normal(k, &nx, &ny);
                px += nx * normalDistance;
                py += ny * normalDistance;
            }
            SplineData* copy = base->deepCopy();
            Transform3d t;
            t.rotate(Quaternion(Vector3d(0, 0, -1), a));
            t.setTranslation(px, py, 0);
            // The transform is left on the copy, not baked in: genPreview() reads each copy's turn
            // from it.
            copy->transform = t;
            copy->setDirty();
            b->placements.append(copy);
            index = along->indexAtDistance(index, step);
        }
        SplineData::release(base);
        // Released only after the loop, because offsetLine reads this curve's samples.
        delete offset;
    }
    dirty = false;
}

bool PatternTrajectory::moveBundle(PatternBundle* bundle, int x, int y)
{
    SmPath* own = board && trajectoryCarving ? trajectoryCarving->getSmPath() : nullptr;
    if (!bundle || !own)
        return true;
    const double upm = board->upm;
    auto nearest = [x, y](const Polyline& line) {
        long k = 0;
        double best = 0;
        for (long i = 0; i < line.n; ++i) {
            const double dx = x - line.x(i), dy = y - line.y(i), d2 = dx * dx + dy * dy;
            if (i == 0 || d2 < best) {
                best = d2;
                k = i;
            }
        }
        return k;
    };
    const Polyline path(own);
    const long k = nearest(path);
    double s = 0;
    if (path.n > 0) {
        double nx = 0, ny = 0;
        path.normal(k, &nx, &ny);
        // Signed distance from the path along its normal. For a path heading along +x the normal
        // is (0, -1), so a point whose y is 10 smaller gives +10.
        s = (x - path.x(k)) * nx + (y - path.y(k)) * ny;
    }
    double arc = path.n > 0 ? std::min(path.arc[size_t(path.clamp(k))], path.length()) : 0;
    // update() measures the indent along the offset curve when there is one, so the drag must be
    // measured there too. Without a curve both use the carving's own path.
    if (bundle->offsetCurve && s != 0) {
        if (SmPath* curve = getOffset(own, s)) {
            const Polyline line(curve);
            if (line.n > 0)
                arc = std::min(line.arc[size_t(line.clamp(nearest(line)))], line.length());
            delete curve;
        }
    }
    bundle->tangentOffset = arc / upm;
    bundle->normalOffset = s / upm;
    // Nothing is placed here; the next update() turns the new offsets into placements.
    dirty = true;
    return true;
}

void PatternTrajectory::genPreview(bool makePattern)
{
    if (!board || !trajectoryCarving)
        return;
    QList<Carving*> carvings;
    faceCarvings(board, &carvings);
    // What has no bundle and is not the outline is a copy from an earlier preview, which would
    // otherwise be rendered again beside the new ones.
    for (Carving* c : std::as_const(carvings))
        if (c != trajectoryCarving && !getBundle(c))
            c->remove(false);
    // This first pass gives the positions needed to size the board; they are worked out again
    // after everything has been shifted.
    update(false);
    Undo* history = board->undoHistory();
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;

    double rx = 0, ry = 0, rw = 0, rh = 0;
    trajectoryCarving->dimensions(&rx, &ry, &rw, &rh);
    Rect2d rect(rx, ry, rw, rh);
    int maxDepth = 0;
    for (PatternBundle* b : std::as_const(bundles)) {
        if (!b->body)
            continue;
        Pattern source(*b, false);
        // Turn, then flip, then size, the same order as baseOutline(), so that the relief and its
        // traced outline agree.
        Pattern shaped = source.rotate(b->angle, false);
        if (b->width < 0 || b->height < 0)
            shaped = shaped.flip(b->width < 0, b->height < 0);
        shaped = shaped.scaleToSize(std::max(std::abs(b->width), 1), std::max(std::abs(b->height), 1));
        const Carving* bc = b->carving;
        if (bc && bc->currentCut)
            maxDepth = std::max(maxDepth, int(std::trunc(double(bc->currentCut->depth))));
        const double hT = b->hTilt / 10.0, vT = b->vTilt / 10.0;
        for (const SplineData* placed : std::as_const(b->placements)) {
            auto* c = new Carving(board, 0, shaped, 0, 0, shaped.width(), shaped.height(), 0);
            c->selectable = false;
            double g = placed->transform.rotation.eulerAngles().z;
            if (g < 0)
                g += 2 * Pi;
            // The turn is brought to 0 to 360 degrees, negated and cut to whole degrees: 45.6
            // becomes -45.
            c->setAngle(int(std::trunc(g * -180 / Pi)));
            // The two tilts are shared out anew according to the copy's turn: a horizontal tilt of
            // 6 degrees on a copy turned by 90 becomes 0 horizontal and -6 vertical.
            c->setHTiltAngle(float(hT * std::cos(g) + vT * std::sin(g)));
            c->setVTiltAngle(float(vT * std::cos(g) - hT * std::sin(g)));
            if (bc) {
                takeCarvingSettings(c, bc);
                // takeCarvingSettings() does not carry the merge type, so it is passed on
                // separately.
                c->setMergeType(bc->mergeType);
            }
            const Rect2d box = placed->getBoundingBox();
            const double bx = (box.x1 + box.x2) * 0.5, by = (box.y1 + box.y2) * 0.5;
            double x = 0, y = 0, w = 0, h = 0;
            c->dimensions(&x, &y, &w, &h);
            // Halves the size in whole numbers, as buildBoard() does when it centres the outline:
            // a width of 25.8 counts as 12.
            c->offset(bx - (double(int(w) / 2) + x), by - (double(int(h) / 2) + y), false);
            c->dimensions(&x, &y, &w, &h);
            // Half the diagonal, so the square added to the box holds the copy at any turn about
            // its middle: 30 by 40 gives 25.
            const double r = std::sqrt(w * w + h * h) * 0.5;
            rect |= Rect2d(x + w * 0.5 - r, y + h * 0.5 - r, 2 * r, 2 * r);
            rect |= box;
        }
    }
    const double upi = board->unitsPerInch();
    rect = rect.padded(upi);
    const int W = int(std::trunc(std::min(rect.width(), double(Board::MaxRecordUnits))));
    const int H = int(std::trunc(std::min(rect.height(), double(Board::MaxRecordUnits))));
    // The thickness leaves an eighth of a measure unit below the deepest cut and never drops below
    // the present one: with upm 128 and a cut of 40 it needs 56, so a board of 96 stays at 96.
    board->resize(board->measureSystem, board->upm, std::max(W, 1), std::max(H, 1),
                  std::max(board->upm / 8 + maxDepth, board->faceDepthUnits(0)), false);
    carvings.clear();
    // Listed again because the copies were added since. The outline and the bundles' carvings must
    // shift with them to keep their relative places.
    faceCarvings(board, &carvings);
    for (Carving* c : std::as_const(carvings))
        c->offset(-rect.x1, -rect.y1, false);
    board->fixConstraints();
    trajectoryCarving->smPathStale = true;
    // The first pass cleared the flag, and without it update() would return at once, leaving
    // placements from before the shift. The path is marked stale above for the same reason.
    dirty = true;
    update(false);
    board->previewChanged = true;
    board->render(true, false);

    // Reads the rendered face, so it has to come after render().
    if (makePattern)
        readPattern(maxDepth);
    if (history)
        history->finalizeAfter(mark);
}

Pattern PatternTrajectory::patternFromDepths(const std::function<float(int, int)>& value, int W, int H,
                                             double upi, int* x0Out, int* y0Out)
{
    int loX = W - 1, loY = H - 1, hiX = 0, hiY = 0;
    int l = 2147483647, h = 0;
    bool any = false;
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            const double v = std::trunc(double(value(r, c)));
            // Written this way round so that a NaN is skipped too.
            if (!(v > 0))
                continue;
            any = true;
            // Limited before the conversion, since a double beyond the range of int has no defined
            // result.
            const int iv = v >= 2147483647.0 ? 2147483647 : int(v);
            loX = std::min(loX, c);
            hiX = std::max(hiX, c);
            loY = std::min(loY, r);
            hiY = std::max(hiY, r);
            l = std::min(l, iv);
            h = std::max(h, iv);
        }
    }
    // Nothing carved leaves no box (its low corner above its high one): no relief.
    if (!any)
        return Pattern();
    // A cut of one even depth would give a range of 0 and a division by zero below.
    const double range = (h - l != 0 && l <= h) ? double(h) - double(l) : 1.0;
    // At 128 units to the inch the margin is 4 units; it is then held within the face.
    const int pad = int(std::trunc(upi * 0.03125));
    const int x0 = std::max(loX - pad, 0), y0 = std::max(loY - pad, 0);
    const int x1 = std::min(hiX + pad, W - 1), y1 = std::min(hiY + pad, H - 1);
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    // The uncarved background joined to the box border, flood-filled from it.
    std::vector<unsigned char> mask(size_t(bw) * size_t(bh), 0);
    std::vector<size_t> stack;
    auto push = [&](int bx, int by) {
        const size_t i = size_t(by) * bw + bx;
        if (!mask[i] && value(y0 + by, x0 + bx) <= 0.0f) {
            // Marked when pushed, so a cell enters the stack at most once. The explicit stack
            // keeps a large background from exhausting the call stack.
            mask[i] = 1;
            stack.push_back(i);
        }
    };
    for (int bx = 0; bx < bw; ++bx) {
        push(bx, 0);
        push(bx, bh - 1);
    }
    for (int by = 0; by < bh; ++by) {
        push(0, by);
        push(bw - 1, by);
    }
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        const int bx = int(i % size_t(bw)), by = int(i / size_t(bw));
        if (bx > 0)
            push(bx - 1, by);
        if (bx + 1 < bw)
            push(bx + 1, by);
        if (by > 0)
            push(bx, by - 1);
        if (by + 1 < bh)
            push(bx, by + 1);
    }
    // The deepest cut gets 1, the shallowest and enclosed uncarved cells full
    // scale, the background 0.
    const double scale = 1048575.0 / range;
    std::vector<float> grid(size_t(bw) * size_t(bh), 0.0f);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const size_t i = size_t(by) * bw + bx;
            if (mask[i])
                continue;
            double v = std::trunc(double(value(y0 + by, x0 + bx)));
            if (v < 1)
                v = l;
            // With l = 100 and h = 300, depth 300 gives 1, depth 200 gives 524288.5 and depth 100
            // gives 1048576. The added 1 keeps the deepest cut apart from the background's 0.
            grid[i] = float((h - v) * scale + 1);
        }
    }
    const int fullScale = int(std::trunc(scale * (double(h) - double(l))));
    Pattern made(TRAJECTORY_NAME, bw, bh, grid.data(), fullScale, 0, 0, 0, 0);
    if (made.body) {
        // The constructor raises the full scale to the largest cell.
        made.body->depth = fullScale;
        made.body->resolution = wholeUnits(upi);
        // The face counts depth in sixteenths of a unit.
        made.body->rise = float((double(h) - double(l) - 1) / (upi * 16));
    }
    // Either pointer may be null. Both targets keep their values when nothing was carved, as that
    // case has returned earlier.
    if (x0Out)
        *x0Out = x0;
    if (y0Out)
        *y0Out = y0;
    return made;
}

void PatternTrajectory::readPattern(int maxDepth)
{
    const BoardFaceSource* src = board->faceSource();
    const int shift = src->subsampleShift();
    int x0 = 0, y0 = 0;
    // The render may hold fewer samples than the face has units. With a shift of 1, rows 6 and 7
    // both read sample row 3, so the box still comes out in board units.
    const Pattern made = patternFromDepths(
        [src, shift](int row, int column) { return src->faceDepth(0, row >> shift, column >> shift); },
        board->faceWidthUnits(0), board->faceHeightUnits(0), board->unitsPerInch(), &x0, &y0);
    depth = maxDepth;
    pattern = made; // empty when nothing was carved; the position then stays
    if (!made.body)
        return;
    double qx = 0, qy = 0, tx = 0, ty = 0;
    if (SmPath* q = carving ? carving->getSmPath() : nullptr; q && q->sampleCount() > 0)
        q->getPoint(0, qx, qy);
    if (SmPath* t = trajectoryCarving->getSmPath(); t && t->sampleCount() > 0)
        t->getPoint(0, tx, ty);
    // The relief keeps its distance from the outline's first point when carried to the owner's
    // board: with that point at 200 here and 500 there, a corner at 150 lands at 450.
    patternX = wholeUnits(qx + x0 - tx);
    patternY = wholeUnits(qy + y0 - ty);
}
