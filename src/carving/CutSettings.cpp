// The cut's depth, rise and bits with their undo, mirrored onto the mate cut,
// and the upkeep of its tab anchors as its path changes.
#include "carving/Cut.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CutHistory.h"
#include "carving/RegionSurface.h"

#include "core/Undo.h"
#include "core/UndoEv.h"
#include "paths/SmPath.h"
#include "patterns/Surface.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using CutHistory::record;

void changed(Cut* cut)
{
    CutHistory::markDirty(cut);
}

} // namespace

bool Cut::setDepth(Dim d)
{
    if (depth.isEqual(d))
        return true;
    // Recorded before the field changes, as the event holds only the difference that undo adds or
    // subtracts.
    record(this, new UndoEv1<double>(this, DepthEvent, d - depth));
    depth = d;
    changed(this);
    if (mate) {
        record(mate, new UndoEv1<double>(mate, DepthEvent, d - mate->depth));
        mate->depth = d;
        changed(mate);
    }
    // The rise may not exceed the depth while riseDimension is on: lowering the depth to 6 with a
    // rise of 8 also sets the rise to 6, with its own event. This must come after the new depth is
    // stored, since setRise clamps against it.
    if (riseDimension && !rise.isEqual(depth) && rise > depth)
        setRise(depth);
    syncPuffHeight();
    return true;
}

// Like setDepth, but without events, dirty marks or the surface height, so the caller has to see
// to those itself. The rise is still held at or below the depth.
void Cut::setDerivedDepth(Dim d)
{
    depth = d;
    if (mate)
        mate->depth = d;
    if (riseDimension && !rise.isEqual(depth) && rise > depth) {
        rise = depth;
        if (mate)
            mate->rise = depth;
    }
}

void Cut::setDerivedRise(Dim r)
{
    if (riseDimension && !r.isEqual(depth) && r > depth)
        r = depth;
    rise = r;
    if (mate)
        mate->rise = r;
}

bool Cut::setRise(Dim r)
{
    // Clamped before the comparison, so a request above the depth records nothing when the rise
    // already equals it.
    if (riseDimension && !r.isEqual(depth) && r > depth)
        r = depth;
    if (rise.isEqual(r))
        return true;
    record(this, new UndoEv1<double>(this, RiseEvent, r - rise));
    rise = r;
    changed(this);
    if (mate) {
        record(mate, new UndoEv1<double>(mate, RiseEvent, r - mate->rise));
        mate->rise = r;
        changed(mate);
    }
    return true;
}

namespace {

// Sets one of the two bits of the cut and of its mate, each with its event.
bool setBitOf(Cut* cut, Bit* Cut::*which, int code, Bit* b)
{
    // Only this cut is compared; if it already has the bit, the mate is not looked at.
    if (cut->*which == b)
        return true;
    record(cut, new UndoEv2<Bit*, Bit*>(cut, code, b, cut->*which));
    cut->*which = b;
    if (Cut* mate = cut->mate) {
        record(mate, new UndoEv2<Bit*, Bit*>(mate, code, b, mate->*which));
        mate->*which = b;
    }
    if (cut->carving) {
        // A different bit affects the whole carving, so all of it is marked dirty and not just
        // this cut.
        cut->carving->setAllDirty();
        if (CarvingBoard* board = cut->carving->board())
            board->infoChanged(cut->carving);
    }
    return true;
}

} // namespace

bool Cut::setBit(Bit* b)
{
    return setBitOf(this, &Cut::bit, BitEvent, b);
}

bool Cut::setCutBit(Bit* b)
{
    return setBitOf(this, &Cut::cutBit, CutBitEvent, b);
}

void Cut::syncPuffHeight()
{
    // The height is in inches and the depth in board units: the divisor is
    // the board's units per inch on every board, also a metric one, whose
    // fill turns the height back with the same figure (per centimetre here,
    // each render would grow the depth 2.54-fold).
    Surface* s = carving ? carving->surface.get() : nullptr;
    CarvingBoard* board = carving ? carving->board() : nullptr;
    if (!s || !board || (s->type != Surface::TypeEdgeProfile && s->type != Surface::TypePuff))
        return;
    auto* region = dynamic_cast<RegionSurface*>(s);
    const float upi = board->unitsPerInch();
    if (!region || !region->hasSurfaceHeight() || !(upi > 0))
        return;
    const float height = float(double(depth)) / upi;
    const float now = region->surfaceHeight();
    // An edge profile accepts a difference of up to 0.000001 inch as equal, a puff only the exact
    // value. Stopping on an equal height avoids marking the carving dirty again.
    const bool same = s->type == Surface::TypeEdgeProfile ? std::fabs(height - now) <= 1e-6f : height == now;
    if (same)
        return;
    region->setSurfaceHeight(height);
    s->regionChanged = true;
    carving->setAllDirty();
}

// ---- Tab anchors ----

void Cut::convertLegacyTabs()
{
    if (!legacyTabFractions || !carving)
        return;
    SmPath* path = carving->getSmPath();
    // With too few samples the fractions are kept, so a later call can still convert them.
    if (!path || path->sampleCount() < 6)
        return;
    if (tabAnchors)
        tabAnchors->clear();
    for (double fraction : std::as_const(*legacyTabFractions)) {
        TykMath::Point2d p;
        if (!pointAtPolylineFraction(path, fraction, p))
            continue;
        if (!tabAnchors)
            tabAnchors = new QList<TykMath::Point2d>();
        tabAnchors->append(p);
    }
    // Deleting the fractions makes the conversion happen once; from here on the anchors alone
    // count.
    delete legacyTabFractions;
    legacyTabFractions = nullptr;
}

void Cut::reanchorTabs(double left, double top, double width, double height)
{
    // Written as a negated test so that NaN is turned away along with zero and negative sizes.
    if (!(width > 0) || !(height > 0))
        return;
    const double box[4] = {left, top, width, height};
    // The first box has nothing to be compared with. It is only stored, and the tabs are put on
    // the path instead.
    if (!anchorFrameValid) {
        std::copy(box, box + 4, anchorFrame);
        anchorFrameValid = true;
        snapTabsToPath();
        return;
    }
    const bool moved = !std::equal(box, box + 4, anchorFrame);
    if (tabAnchors && anchorFrame[2] > 0 && anchorFrame[3] > 0 && moved) {
        // Scales and shifts the anchors with the box: when left goes from 0 to 10 and the width
        // from 100 to 200, x 25 becomes 2 * 25 + 10 = 60.
        const double sx = width / anchorFrame[2], sy = height / anchorFrame[3];
        for (TykMath::Point2d& p : *tabAnchors) {
            p.x = sx * (p.x - anchorFrame[0]) + left;
            p.y = sy * (p.y - anchorFrame[1]) + top;
        }
    }
    // Stored even without tabs, so anchors added later are scaled from the current box.
    std::copy(box, box + 4, anchorFrame);
}

namespace {

struct Sample {
    double x, y;
};

QList<Sample> samplePoints(const SmPath* path)
{
    QList<Sample> out;
    const long n = path->sampleCount();
    out.reserve(n);
    for (long i = 0; i < n; ++i) {
        Sample s{};
        path->getPoint(i, s.x, s.y);
        out.append(s);
    }
    return out;
}

} // namespace

int Cut::snapTabsToPath()
{
    if (!tabAnchors || tabAnchors->isEmpty() || !carving)
        return 0;
    SmPath* path = carving->getSmPath();
    if (!path || path->sampleCount() < 2)
        return 0;
    const QList<Sample> s = samplePoints(path);
    CarvingBoard* board = carving->board();
    // A hundredth of an inch in board units, with a fixed value when there is no board.
    const double tolerance = board ? board->unitsPerInch() * 0.01 : 2.56;
    int movedCount = 0;
    for (TykMath::Point2d& p : *tabAnchors) {
        double best = std::numeric_limits<double>::infinity();
        double bx = p.x, by = p.y;
        for (qsizetype i = 1; i < s.size(); ++i) {
            const double dx = s[i].x - s[i - 1].x, dy = s[i].y - s[i - 1].y;
            const double len2 = dx * dx + dy * dy;
            // Projects the tab onto each segment; one without length counts as its start point.
            // For a segment from (0,0) to (10,0) and a tab at (12,3), u is 1.2, clamped to 1,
            // which gives (10,0) and a squared distance of 13.
            double u = len2 > 0 ? ((p.x - s[i - 1].x) * dx + (p.y - s[i - 1].y) * dy) / len2 : 0.0;
            u = std::clamp(u, 0.0, 1.0);
            const double qx = s[i - 1].x + u * dx, qy = s[i - 1].y + u * dy;
            const double d2 = (p.x - qx) * (p.x - qx) + (p.y - qy) * (p.y - qy);
            if (d2 < best) {
                best = d2;
                bx = qx;
                by = qy;
            }
        }
        // Both sides are squared, which saves the root. Tabs within the tolerance keep their exact
        // position.
        if (best > tolerance * tolerance) {
            p.x = bx;
            p.y = by;
            ++movedCount;
        }
    }
    if (movedCount > 0)
        qDebug("tabs: put %d of %d anchor(s) back on \"%s\" -- they were off the cut path", movedCount,
               static_cast<int>(tabAnchors->size()), qPrintable(carving->name));
    return movedCount;
}

bool Cut::pointAtPolylineFraction(SmPath* path, double t, TykMath::Point2d& out)
{
    if (!path || path->sampleCount() < 2 || std::isnan(t))
        return false;
    const QList<Sample> s = samplePoints(path);
    // Holds the length of the path up to each sample, so a fraction becomes a distance along the
    // path.
    QList<double> c(s.size(), 0.0);
    for (qsizetype i = 1; i < s.size(); ++i)
        c[i] = c[i - 1] + std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
    const double total = c.last();
    if (!(total > 0))
        return false;
    const double target = std::clamp(t, 0.0, 1.0) * total;
    // Starts at the last sample in case rounding lets no sum reach the target; k is at least 1, so
    // k - 1 is valid.
    qsizetype k = s.size() - 1;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (c[i] >= target) {
            k = i;
            break;
        }
    }
    const double span = c[k] - c[k - 1];
    // With sums 0, 3, 7 and t 0.5 the target is 3.5, k is 2 and u is 0.5 / 4 = 0.125. The test
    // guards against repeated samples.
    const double u = span > 0 ? (target - c[k - 1]) / span : 0.0;
    out.x = s[k - 1].x + u * (s[k].x - s[k - 1].x);
    out.y = s[k - 1].y + u * (s[k].y - s[k - 1].y);
    return true;
}
