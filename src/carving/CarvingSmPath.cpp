// The carving's smooth path: built from its outline when stale, replaced
// without freeing what a running render may still read, and measured for
// points along the outline.
#include "carving/Carving.h"

#include "curves/SplineData.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"

#include <cmath>

SmPath* Carving::getSmPath()
{
    if (_carvingType == Union && dirty)
        updateCarving(0);
    if (smPathStale) {
        SmPath* made = nullptr;
        if (arcOval) {
            Path raster(1);
            genArcOval(&raster, 0.0);
            made = new SmPath(raster);
        } else if (_carvingType == VectorOutline || _carvingType == OvalOutline) {
            made = new SmPath(*this, true);
        } else if (_carvingType == PathCarving) {
            PathList list = pathList;
            SplineData data(&list);
            made = new SmPath(&data);
        }
        if (made && made->curveCount() > 0) {
            made->evaluate(1.0);
            made->resetBoundingBox();
            replaceSmPath(made);
        } else {
            delete made;
            if (smPath) {
                smPath->evaluate(1.0);
                smPath->resetBoundingBox();
            }
        }
        smPathStale = false;
    }
    return smPath;
}

void Carving::replaceSmPath(SmPath* path)
{
    if (path == smPath)
        return;
    SmPath* old = smPath;
    smPath = path;
    SmPath::retire(old);
}

bool Carving::pointAtDistance(int permyriad, double* x, double* y, Vertex** before, Vertex** after,
                              Vertex::Type)
{
    SmPath* path = getSmPath();
    if (!path || path->curveCount() == 0)
        return false;
    const double length = path->length();
    double d = permyriad / 10000.0 * length;
    // A carving flipped one way has its smooth path reversed; measuring from
    // the end keeps a distance on the same place of the outline.
    const bool reversed = hFlipped != vFlipped;
    if (reversed)
        d = length - d;
    double px = 0, py = 0;
    long curve = path->getPointAtDistance(d, px, py);
    if (curve < 0)
        return false;
    if (reversed)
        curve = path->curveCount() - 1 - curve;
    if (x)
        *x = px;
    if (y)
        *y = py;
    if (before || after) {
        // Curves follow the outline's segments from its first outline vertex.
        Vertex* v = first(Vertex::OutlinePoint);
        for (long i = 0; v && i < curve && v->nextLink; ++i)
            v = v->nextLink;
        if (before)
            *before = v;
        if (after)
            *after = v ? v->nextLink : nullptr;
    }
    return true;
}
