// The lazy rebuild of carvings: edits only mark a carving and what derives
// from it dirty; the first reader (or the face render) brings the whole
// mirror family and its dependents up to date in one pass. The pass also
// runs on the render thread, so it sets derived values without undo events.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingMeasure.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingShapeOps.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"

#include "geometry/Path.h"
#include "paths/ClipperUtils.h"
#include "curves/SmCurve.h"
#include "paths/SmPath.h"
#include "core/JobShare.h"
#include "core/RowThreads.h"
#include "patterns/Surface.h"

#include <QPointF>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

using CarvingMeasure::DimTolerance;

// The range test depends on the order of the enumerators from TypeExtrude to TypeSweepRail; a type
// placed between them would count as following the outline.
bool surfaceFollowsOutline(int type)
{
    return (type >= Surface::TypeExtrude && type <= Surface::TypeSweepRail) || type == Surface::TypeEdgeProfile;
}

struct Point {
    double x, y;
};

// Squared distance, to be compared with a squared tolerance.
double dist2(Point a, Point b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Reads the samples that are already there, so the path has to be evaluated first, as both callers
// do.
QList<QPointF> samplesOf(const SmPath* path)
{
    QList<QPointF> out;
    for (long i = 0; i < path->sampleCount(); ++i) {
        double x = 0, y = 0;
        path->getPoint(i, x, y);
        out.append(QPointF(x, y));
    }
    return out;
}

} // namespace

// ---- Marking ----

void Carving::setDirty()
{
    // One set serves the whole walk, so a carving reached by several ways is marked once.
    QSet<const Carving*> seen;
    markDirty(seen);
}

void Carving::markDirty(QSet<const Carving*>& seen)
{
    // A project can tie carvings into cycles (sweep rails naming each other,
    // carvings cropped to each other): each is visited once per call.
    if (updating || seen.contains(this))
        return;
    // Entered before the recursion below; added afterwards, a cycle would never end.
    seen.insert(this);
    if (CarvingShapeOps* ops = CarvingShapeOps::instance()) {
        if (envelope)
            ops->setEnvelopeDirty(envelope);
        if (trajectory)
            ops->setTrajectoryDirty(trajectory);
    }
    if (pocketData)
        pocketData->rebuild = true;
    // A group that is rebuilding its data touches its own members, and must not be marked stale by
    // that.
    if (CarvingVectorGroup* group = enclosingVectorGroup())
        if (!group->rebuildingData)
            group->dataStale = true;
    // Nothing is computed here. The flags and the cleared key make later readers rebuild the
    // outline, the smooth path and the vector data.
    dirty = true;
    pathListKey = nullptr;
    vectorStale = true;
    smPathStale = true;
    // Other surface types don't depend on the outline, so their region stays valid.
    if (surface && surfaceFollowsOutline(surface->type))
        surface->regionChanged = true;
    // Passed on only when the mate is a rail sweep that names this carving in return; a one-sided
    // link is ignored.
    if (sweepMate && sweepMate->surface && sweepMate->surface->type == Surface::TypeSweepRail &&
        sweepMate->sweepMate == this)
        sweepMate->markDirty(seen);
    if (parent)
        parent->changed = true;
    // Walks a copy, so the loop doesn't depend on the member list staying unchanged during the
    // recursion.
    const QList<Carving*> dependents = derivedDependents;
    for (Carving* d : dependents)
        d->markDirty(seen);
}

// ---- Updating ----

void Carving::updateCarving(int resolution)
{
    // Whichever member is asked, the pass starts at the master, goes on to its siblings and ends
    // with the master's direct dependents.
    Carving* root = familyMaster();
    // Read before the master's own update, so that the siblings are given the state found on
    // entry.
    const bool surfaceDirty = root->surface && root->surface->regionChanged;
    root->updateSelf(resolution);
    for (const Sibling& s : root->siblings()) {
        Carving* member = of(s);
        if (surfaceDirty && member->surface)
            member->surface->regionChanged = true;
        member->updateSelf(resolution);
    }
    const QList<Carving*> dependents = root->derivedDependents;
    for (Carving* d : dependents)
        d->updateSelf(resolution);
}

// True when updateSelf() on this carving can run beside that of others. It has to be dirty, a
// plain vector or oval outline, and free of family, sources, dependents and the features that
// reach into other objects. A new kind of link between carvings needs a test here too.
bool Carving::updatesAlone() const
{
    if (!dirty || updating || (_carvingType != VectorOutline && _carvingType != OvalOutline))
        return false;
    if (familyMaster() != this || !siblings().isEmpty() || !derivedDependents.isEmpty() ||
        !derivedSources.isEmpty() || !cropSources.isEmpty() || region || decorated || trajectory ||
        envelope || sweepMate || (surface && surface->type != Surface::TypeNone) || _tabProfile >= TabWedge)
        return false;
    // A cut that belongs to another carving might be in use by two updates at once.
    if (currentCut && currentCut->carving != this)
        return false;
    // Distance points are moved by the update itself, so a carving with one waits for the ordinary
    // pass.
    for (const Vertex* v : _vertices)
        if (v->vertexType == Vertex::DistancePoint || SmPath::settlesArcCentre(*v))
            return false;
    return true;
}

// Updates the independent carvings in parallel. The others are passed over and stay dirty for the
// ordinary pass.
void Carving::updateAlone(const std::vector<Carving*>& carvings, int routScale)
{
    std::vector<Carving*> alone;
    for (Carving* c : carvings)
        if (c && c->updatesAlone())
            alone.push_back(c);
    // A few are not worth the helpers' start.
    constexpr size_t fewest = 16;
    if (alone.size() < fewest)
        return;
    // At least four carvings for each thread: 40 of them get 10 threads at most, fewer if the
    // hardware has fewer.
    const int threads = int(std::min<size_t>(RowThreads::hardwareThreads(), alone.size() / 4));
    JobShare::run(int(alone.size()), std::max(1, threads), JobShare::Helpers::Pool,
                  [&alone, routScale](int k) {
                      Carving* c = alone[size_t(k)];
                      // Resolution 0 lets updateSelf() choose: 32 when the board has a script, 1
                      // otherwise.
                      c->updateSelf(0);
                      double size = 0;
                      // A scale of 0 or less asks for the update alone, without rout paths.
                      if (routScale <= 0 || !c->_routPathWanted(routScale, &size))
                          return;
                      // Out of memory: the path is built in its turn.
                      try {
                          c->_keepRoutPath(_buildRoutPath(*c->smPath, routScale), c->smPath, routScale);
                      } catch (const std::bad_alloc&) {
                      }
                  });
}

// Rebuilds what is derived from the vertices, without testing dirty first. The updating flag is
// raised for the whole run, so that setDirty() calls made along the way don't mark this carving
// again.
void Carving::updateSelf(int resolution)
{
    updating = true;
    pathListKey = nullptr;
    if (_carvingType == VectorOutline || _carvingType == OvalOutline) {
        // Marked stale first, so that dimensions() measures a fresh path. The null arguments show
        // that only its refreshing effect is wanted.
        smPathStale = true;
        dimensions(nullptr, nullptr, nullptr, nullptr);
    }
    dirty = false;

    // The guard stops two carvings cropped to each other from calling applyCrop() without end.
    // dirty is cleared again because the crop may have set it.
    if (!cropGuard && !cropSources.isEmpty() && cropPattern.body && cropPattern.body->grid) {
        cropGuard = true;
        applyCrop();
        dirty = false;
        cropGuard = false;
    }

    const bool compiling = _board && _board->script();
    // Depends on the order of the carving types: the whole run from VectorOutline to Keyhole is
    // handled here.
    if (_carvingType >= VectorOutline && _carvingType <= Keyhole) {
        pathList.clear();
        if (resolution == 0)
            resolution = compiling ? 32 : 1;
        if (decorated)
            vectorStale = true;
        if (_carvingType == Drill || _carvingType == PathCarving || _carvingType == Keyhole) {
            auto* path = new Path(resolution);
            genPath(path, resolution, 0.0, nullptr);
            pathList.append(path);
            closed = path->isClosed();
            if (_carvingType == PathCarving) {
                // Raised for a moment so that dimensions() measures again from the path just made,
                // then lowered, since the carving is now up to date.
                dirty = true;
                smPathStale = true;
                dimensions(nullptr, nullptr, nullptr, nullptr);
                dirty = false;
            }
        }
        if (region && !decorated) {
            const int kind = surface ? surface->type : Surface::TypeNone;
            const bool surfaceDirty = surface && surface->regionChanged;
            const bool rendered = kind == Surface::TypeExtrude || kind == Surface::TypeRevolve ||
                                  kind == Surface::TypeSweepCorner || kind == Surface::TypeSweepRound ||
                                  kind == Surface::TypeSweepRail;
            // The render builds these surfaces' relief; until then a
            // placeholder of one cell stands in.
            const Pattern placeholder(name, 1, 1, static_cast<const float*>(nullptr), 1048576, 0, 0, 0, 0);
            // A stale surface gets the placeholder at once, which saves a mask that the render
            // would replace. If the surface is current, the outline is turned into a pattern.
            if (rendered && surfaceDirty) {
                pattern = placeholder;
            } else {
                pattern = patternize();
                if ((kind == Surface::TypeEdgeProfile || kind == Surface::TypePuff) && surfaceDirty)
                    pattern = placeholder;
                // An open outline has no mask, but its profile surface builds a
                // relief all the same (a sweep along a line, the rails of a
                // two-rail sweep): without the stand-in the render passes it by.
                if (rendered && !pattern.body)
                    pattern = placeholder;
            }
        }
        cutPathList.clear();
        closedPathCache = nullptr;
        for (Vertex* v : std::as_const(_vertices)) {
            // The vertices own these paths; the pointer is cleared at once so that it can't be
            // deleted twice.
            delete v->cachedPath;
            v->cachedPath = nullptr;
        }
        // Distance points follow the outline, so they are placed once the cached paths are gone.
        // If no place is found at the distance, the point stays where it was.
        for (Vertex* v : std::as_const(_vertices)) {
            double x = 0, y = 0;
            if (v->vertexType == Vertex::DistancePoint &&
                pointAtDistance(v->distance, &x, &y, nullptr, nullptr, Vertex::OutlinePoint))
                v->ConsPoint::set(x, y, nullptr);
        }
        if (currentCut && _carvingType != EdgeRout && _carvingType != Drill && _carvingType != Keyhole)
            placeTabs();
    } else if (_carvingType == Union) {
        updateUnion(resolution);
    } else if (_carvingType == PatternCarving) {
        // The handle is the fifth vertex, so a carving with fewer has none to place.
        if (_vertices.size() >= 5)
            placeRotationHandle();
        vectorStale = true;
    }

    // Comes after the outline branch because it replaces the pattern, including one made there.
    if (_carvingType == VectorOutline && _tabProfile >= TabWedge)
        updateTab();

    // A trajectory follows the outline it was laid along.
    if (trajectory)
        if (CarvingShapeOps* ops = CarvingShapeOps::instance())
            ops->refreshTrajectory(trajectory);

    // A cut through the board goes one unit past its far side.
    if (((_carvingType == PatternCarving && !isTextRelief()) || region) && currentCut && currentCut->fullDepth &&
        _board)
        currentCut->setDerivedDepth(_board->faceDepth(_face) + 1);

    // Only a raster pattern carving, a region or a real surface can be tilted; elsewhere leftover
    // angles are cleared.
    if (!(_carvingType == PatternCarving && !isTextRelief()) && !region &&
        (!surface || surface->type == Surface::TypeNone))
        hTiltAngle = vTiltAngle = 0;

    // The function has no early return. One added above would leave the flag set, and the carving
    // would then ignore setDirty().
    updating = false;
}

// Fills placedTabs from the cut's anchors; the caller has checked that there is a cut. A
// reflection copy whose cut has no anchors ends up with an empty list.
void Carving::placeTabs()
{
    QList<TykMath::Point2d> placed;
    if (currentCut->tabAnchors && isReflectionCopy()) {
        // A reflection copy shows its master's tabs mirrored.
        for (const TykMath::Point2d& p : std::as_const(*currentCut->tabAnchors)) {
            const D<double> m = _master->mapToSibling(Sibling{this, _mirrorType}, p.x, p.y);
            // The mapped point is taken only when the result's zero flag is set; otherwise the
            // master's point is used unchanged.
            placed.append(m.zero ? TykMath::Point2d(m.dx, m.dy) : p);
        }
    } else if (!isReflectionCopy()) {
        double x = 0, y = 0, w = 0, h = 0;
        dimensions(&x, &y, &w, &h);
        // The anchors are first fitted to the present extent and old tabs converted; only then is
        // the list read, so that it holds the outcome of both.
        currentCut->reanchorTabs(x, y, w, h);
        currentCut->convertLegacyTabs();
        if (currentCut->tabAnchors)
            placed = *currentCut->tabAnchors;
    }
    // The list is made once and afterwards only has its contents replaced.
    if (!placedTabs)
        placedTabs = new QList<TykMath::Point2d>();
    *placedTabs = placed;
}

// Vertices 0 and 2 are opposite corners in either order, and vertex 4 is the handle. It needs at
// least five vertices.
void Carving::placeRotationHandle()
{
    const Vertex* p = _vertices[0];
    const Vertex* q = _vertices[2];
    Vertex* handle = _vertices[4];
    const double cx = (p->ConsPoint::x + q->ConsPoint::x) / 2, cy = (p->ConsPoint::y + q->ConsPoint::y) / 2;
    const Vertex* right = (std::fabs(p->ConsPoint::x - cx) < DimTolerance || p->ConsPoint::x > cx) ? p : q;
    // y grows downwards, so the lower corner is the one with the larger y.
    const Vertex* low = (std::fabs(p->ConsPoint::y - cy) < DimTolerance || p->ConsPoint::y > cy) ? p : q;
    const double halfWidth = right->ConsPoint::x - cx;
    const double halfHeight = low->ConsPoint::y - cy;
    // The smaller half extent keeps the handle inside the box at any angle.
    const double r = std::fabs(halfWidth - halfHeight) < DimTolerance ? halfHeight : std::min(halfWidth, halfHeight);
    // A mirrored carving turns the other way. An angle of 30 becomes 150 when flipped
    // horizontally, and with both flips -150, which the wrap below makes 210.
    int a = angle;
    if (hFlipped)
        a = 180 - a;
    if (vFlipped)
        a = -a;
    a = ((a % 360) + 360) % 360;
    const double t = a * M_PI / 180;
    // With the centre at (100, 100), r = 50 and an angle of 90, the handle stands at (100, 60),
    // above the centre.
    handle->ConsPoint::set(cx + 0.8 * r * std::cos(t), cy - 0.8 * r * std::sin(t), nullptr);
}

// A union's outline: a figure and its reflection joined into one path where
// their ends meet, or else the polygon union of its first two sources.
void Carving::updateUnion(int resolution)
{
    pathList.clear();
    closed = false;
    // A five-hundredth of an inch, but at least 0.1 unit: 0.256 at 128 units per inch.
    const double step = _board ? std::max(0.1, _board->unitsPerInch() / 500.0) : 1.0;
    bool joined = false;

    if (derivedSources.size() >= 2) {
        Carving* a = nullptr;
        Carving* b = nullptr;
        // Sorts the sources into a reflection and a plain figure. If all are of one kind, a or b
        // stays null and the polygon union is used.
        for (Carving* s : std::as_const(derivedSources))
            (s->isReflectionCopy() ? b : a) = s;
        if (a && b) {
            if (a->dirty)
                a->updateSelf(resolution);
            SmPath* pa = a->getSmPath();
            // A closed source has no free ends to join, so it is left out here.
            if (pa && pa->evaluate(step) && pa->sampleCount() >= 2 && !pa->isLoop())
                joined = joinMirrorPair(a, b, samplesOf(pa), step);
        } else {
            QList<Path*> rasters;
            // Both sources need a path of three samples or more. If either fails, fewer than two
            // polygons are collected and no union is made.
            for (int i = 0; i < 2; ++i) {
                SmPath* sp = derivedSources[i]->getSmPath();
                if (!sp || !sp->evaluate(step) || sp->sampleCount() < 3)
                    break;
                auto* raster = new Path(1);
                for (const QPointF& p : samplesOf(sp))
                    raster->put(p.x(), p.y(), 0);
                rasters.append(raster);
            }
            // The resulting rings pass to pathList, while the two input polygons are deleted
            // below.
            if (rasters.size() == 2)
                for (Path* ring : ClipperUtils::pathUnion(*rasters[0], *rasters[1]))
                    pathList.append(ring);
            qDeleteAll(rasters);
            closed = !pathList.isEmpty();
        }
    }

    if (!joined) {
        if (!pathList.isEmpty()) {
            // The smooth path is fitted to the first ring only, though pathList keeps them all.
            // After a join this is skipped, since joinMirrorPair() has set its own.
            auto* fitted = new SmPath(*pathList.at(0));
            fitted->evaluate(step);
            replaceSmPath(fitted);
        }
        smPathStale = false;
    }

    if (region && !decorated)
        pattern = patternize();
    cutPathList.clear();
    if (currentCut) {
        // The anchors are copied as they are, without the fitting and mirroring that placeTabs()
        // does.
        currentCut->convertLegacyTabs();
        if (!placedTabs)
            placedTabs = new QList<TykMath::Point2d>();
        *placedTabs = currentCut->tabAnchors ? *currentCut->tabAnchors : QList<TykMath::Point2d>();
    }
}

// Joins a figure and its reflection end to end, as a sampled path and as a smooth one. It returns
// false, with nothing changed, when no ends meet; the caller's samples must come from a's path.
bool Carving::joinMirrorPair(Carving* a, Carving* b, const QList<QPointF>& samples, double step)
{
    auto mapped = [&](double x, double y) {
        const D<double> m = a->mapToSibling(Sibling{b, b->_mirrorType}, x, y);
        return Point{m.dx, m.dy};
    };
    const Vertex* firstV = a->first(Vertex::OutlinePoint);
    const Vertex* lastV = a->last(Vertex::OutlinePoint);
    if (!firstV || !lastV)
        return false;
    const Point f{firstV->ConsPoint::x, firstV->ConsPoint::y}, l{lastV->ConsPoint::x, lastV->ConsPoint::y};
    const Point f2 = mapped(f.x, f.y), l2 = mapped(l.x, l.y);
    const double upi = _board ? _board->unitsPerInch() : 128.0;
    // Ends count as meeting within an eighth of an inch: at 128 units per inch that is 16 units,
    // so the squared limit is 256.
    const double t = (upi / 8) * (upi / 8);
    const bool lastJoins = dist2(l, f2) < t || dist2(l, l2) < t;
    const bool firstJoins = dist2(f, f2) < t || dist2(f, l2) < t;
    if (!lastJoins && !firstJoins)
        return false;
    // a has to be walked so that its joining end comes last; if only its first end meets the
    // reflection, it is taken backwards.
    const bool aBackward = !lastJoins && firstJoins;
    // When a's last point lies on the mirror line, l and l2 coincide. The reflection is then
    // walked from its end, and the points run from f to the join and on to f2.
    const bool mBackward = aBackward ? dist2(f, l2) < t : dist2(l, l2) < t;

    QList<Point> mirrored;
    for (const QPointF& s : samples)
        mirrored.append(mapped(s.x(), s.y()));
    auto* path = new Path(1);
    const qsizetype n = samples.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& s = samples[aBackward ? n - 1 - i : i];
        path->put(s.x(), s.y(), 0);
    }
    // The first mirrored sample visited duplicates the join.
    for (qsizetype i = 1; i < n; ++i) {
        const Point& m = mirrored[mBackward ? n - 1 - i : i];
        path->put(m.x, m.y, 0);
    }
    const Point freeEnd = aBackward ? l : f;
    const Point mirroredFreeEnd = mBackward ? f2 : l2;
    // The other two ends meet as well, as when both ends lie on the mirror line. The first point
    // is repeated to close the outline, and closed, which the caller had reset, is set.
    if (dist2(freeEnd, mirroredFreeEnd) < t) {
        const QPointF& s = samples[aBackward ? n - 1 : 0];
        path->put(s.x(), s.y(), 0);
        closed = true;
    }
    pathList.append(path);

    // The smooth path: the source's, then its reflection's curves.
    auto* sa = new SmPath(*a, true);
    if (aBackward)
        sa->reverse();
    SmPath sb(*b, true);
    sa->evaluate(step);
    sb.evaluate(step);
    // The direction of the reflection's curves is judged by their own sampled ends: the end nearer
    // to where a stops has to come first.
    if (sa->sampleCount() > 2 && sb.sampleCount() > 2) {
        Point aLast{}, bFirst{}, bLast{};
        sa->getPoint(sa->sampleCount() - 1, aLast.x, aLast.y);
        sb.getPoint(0, bFirst.x, bFirst.y);
        sb.getPoint(sb.sampleCount() - 1, bLast.x, bLast.y);
        if (dist2(bLast, aLast) < dist2(bFirst, aLast))
            sb.reverse();
    }
    // Copied because sb is a local whose curves go with it.
    for (const SmCurve* c : sb.curves())
        sa->addCurve(new SmCurve(*c));
    // Sampled again, now that the reflection's curves have been added, and the box measured for a
    // alone is dropped.
    sa->evaluate(step);
    sa->resetBoundingBox();
    replaceSmPath(sa);
    // The joined path counts as current; left stale, the next reader would rebuild it.
    smPathStale = false;
    return true;
}
