// The path of the bit's centre around a carving that is cut out or traced: the
// outline offset by half the cut-out bit, outward or (cutInner) inward, moved
// by the cut's inset; exact where the outline allows, else through polygons or
// the smooth path.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "constraints/Vertex.h"
#include "geometry/Path.h"
#include "geometry/Rounding.h"
#include "paths/ClipperUtils.h"
#include "paths/SmPath.h"
#include "paths/TypedOffset.h"

#include <QDebug>

#include <cmath>
#include <memory>

namespace {

// The smooth path offset by the distance, outward when positive. On a loop
// the curve layer's side flag means "toward the inside", whichever way the
// loop runs (a flip or a mirror copy reverses it); on an open path it is the
// left of the direction of travel.
Path* smoothOffset(const SmPath* path, double distance, int scale)
{
    // The caller owns the returned path. Without a smooth path the result is an empty path, never
    // null, so callers can append it unchecked.
    auto* out = new Path(scale);
    if (!path)
        return out;
    // The sign is spent on choosing the side, since the offset itself gets only the magnitude. On
    // a loop, -5 gives side true and magnitude 5, which is inward. On an open path +5 gives true
    // and runs to the left of travel.
    const bool side = path->isLoop() ? distance < 0 : distance >= 0;
    path->offset(std::fabs(distance), side, out, true, false);
    return out;
}

} // namespace

// Closes a small gap by repeating the first point at the end, depth included. It returns true only
// if it added that point; empty paths, paths that already meet and wide gaps are left as they are.
bool Carving::closeCutPath(Path* path)
{
    if (path->isEmpty())
        return false;
    const auto points = path->gridPoints();
    const Path::GridPoint& first = points.front();
    const Path::GridPoint& last = points.back();
    const double s = path->scale();
    // Grid coordinates are divided by the scale, so the limit means the same at any scale. At
    // scale 32 a grid gap of (64, 96) is (2, 3), squared 13, and is closed; (96, 128) is (3, 4),
    // squared 25, and stays open.
    const double dx = (last.x - first.x) / s, dy = (last.y - first.y) / s;
    const double squared = dx * dx + dy * dy;
    if (!(squared > 0 && squared < 25))
        return false;
    path->put(first.x / s, first.y / s, first.z / s);
    return true;
}

// Builds a new path owned by the caller and leaves the source untouched. The scale is carried
// over, and points are divided by it because put takes unscaled coordinates.
Path* Carving::reversedPath(const Path& path)
{
    auto* out = new Path(path.scale());
    const auto points = path.gridPoints();
    const double s = path.scale();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        out->put(it->x / s, it->y / s, it->z / s);
    out->end();
    return out;
}

// Snapshot of the inputs the cut path is built from. updateCut stores one after compiling, and
// compiledCutPathsCurrent compares it with a fresh one, so an input added to the path calculation
// has to be added here too.
Carving::CutPathSource Carving::cutPathSourceNow() const
{
    CutPathSource source;
    source.cut = currentCut;
    source.bit = currentCut ? currentCut->cutBit : nullptr;
    source.unitsPerInch = _board ? _board->unitsPerInch() : 0.0;
    source.bitWidth = source.bit && _board ? source.bit->unitWidth(_board->unitsPerInch()) : 0;
    source.inset = currentCut ? double(currentCut->cutInset) : 0.0;
    source.inner = cutInner;
    source.reversed = currentCut && currentCut->cutReversed;
    source.face = _face;
    // Coordinates are stored flat, x then y for each vertex, hence twice the count.
    source.vertices.reserve(static_cast<size_t>(_vertices.size()) * 2);
    for (const Vertex* v : _vertices) {
        source.vertices.push_back(v->x());
        source.vertices.push_back(v->y());
    }
    return source;
}

bool Carving::compiledCutPathsCurrent() const
{
    // The cheap flags come first, so the snapshot, which walks the vertices, is taken only when
    // they all hold.
    return cutPathsCompiled && !dirty && !cutPathList.isEmpty() && wideCutPath && cutPathSource == cutPathSourceNow();
}

void Carving::updateCut()
{
    // Cleared before the early returns below, so a call that builds nothing can't leave older
    // paths marked as compiled.
    cutPathsCompiled = false;
    cutTabCache.clear();
    if (_face != 0 && _face != 3)
        return;
    Bit* bit = currentCut ? currentCut->cutBit : nullptr;
    if (!bit || !_board)
        return;
    const int w = bit->unitWidth(_board->unitsPerInch());
    // Whole-number halving: a bit 25 units wide gives 12.
    const int K = w / 2;
    const int inset = TykMath::roundHalfAway(currentCut->cutInset);
    const int sign = cutInner ? -1 : 1;
    // A positive inset moves the path inward on either side. With K 12 and inset 2, an outer cut
    // gets 10 and an inner one -14; the wide distance is 17 (from 17.2) or -21 (from -21.2).
    const double d = sign * K - inset;
    const double e = std::trunc(sign * 1.6 * K - inset);
    const bool compiling = _board->script() != nullptr;
    const int scale = compiling ? 32 : 1;

    auto setWide = [this](Path* wide) {
        delete wideCutPath;
        wideCutPath = wide;
    };

    switch (_carvingType) {
    case VectorOutline: {
        const Path* fallback = (closed || autoClose) && !pathList.isEmpty() ? pathList.at(0) : nullptr;
        auto build = [&](double distance, int pathScale) {
            auto* p = new Path(pathScale);
            // The exact offset takes the opposite sign, so the distance is negated. When it fails
            // its path is discarded and a new one comes from polygons, or last from the smooth
            // path.
            if (analyticOffsetToPath(*this, -distance, p))
                return p;
            delete p;
            p = fallback ? ClipperUtils::pathOffset(*fallback, distance, true, pathScale) : nullptr;
            if (!p)
                p = smoothOffset(getSmPath(), distance, pathScale);
            return p;
        };
        cutPathList.append(build(d, scale));
        if (compiling)
            setWide(build(e, 32));
        break;
    }
    case OvalOutline:
    case Union: {
        SmPath* path = getSmPath();
        if (!path)
            return;
        const bool loop = path->isLoop();
        auto build = [&](double distance, int pathScale) {
            Path* p = nullptr;
            // A union is offset from its polygons when it has them; an oval goes straight to the
            // smooth path.
            if (_carvingType == Union && !pathList.isEmpty())
                p = ClipperUtils::pathOffset(*pathList.at(0), distance, true, pathScale);
            if (!p)
                p = smoothOffset(path, distance, pathScale);
            if (loop)
                closeCutPath(p);
            return p;
        };
        cutPathList.append(build(d, scale));
        if (compiling)
            setWide(build(e, 32));
        break;
    }
    case PathCarving: {
        // The polygon must be current before the smooth path is fitted to it.
        if (dirty)
            updateCarving(0);
        if (pathList.isEmpty())
            return;
        const SmPath fitted(*pathList.at(0));
        auto build = [&](double distance, int pathScale) {
            Path* p = smoothOffset(&fitted, distance, pathScale);
            if (closed)
                closeCutPath(p);
            return p;
        };
        cutPathList.append(build(d, scale));
        if (compiling)
            setWide(build(e, 32));
        break;
    }
    default: return;
    }

    // Both the order of the paths and the direction of each are reversed: A, B becomes B
    // backwards, then A backwards.
    if (currentCut->cutReversed) {
        qDebug() << "reversing cutout path";
        PathList reversed;
        for (int i = cutPathList.count() - 1; i >= 0; --i)
            reversed.append(reversedPath(*cutPathList.at(i)));
        cutPathList = reversed;
    }
    if (compiling) {
        // Taken last, so the snapshot and flag describe only paths that were completely built.
        cutPathSource = cutPathSourceNow();
        cutPathsCompiled = true;
    }
}

PathList Carving::cutList()
{
    if (dirty)
        updateCarving(0);
    // updateCut appends to the list without clearing it, so it is called only while the list is
    // empty. A carving that yields no cut path is tried again on each call.
    if (cutPathList.isEmpty())
        updateCut();
    return cutPathList;
}
