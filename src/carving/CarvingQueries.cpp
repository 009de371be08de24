// Questions about how a carving is worked: with a laser, and to a depth.
#include "carving/Carving.h"

#include "bits/Bit.h"
#include "carving/Cut.h"
#include "geometry/PathSpline.h"

namespace {

// Answers yes-or-no questions from a carving's type, pattern, cuts and board, without changing
// anything. The tests run from the most specific source to a fallback, and a missing board, cut or
// bit is handled before it is used. A pattern without a body counts as a raster one, which both
// depth queries rely on.
bool isLaserTool(const Bit* bit)
{
    return bit && bit->description.toolType == Bit::Laser;
}

// A relief pattern: no body, or a body rendered as a height field.
bool rasterBody(const Pattern& pattern)
{
    return !pattern.body || pattern.body->renderMode == Pattern::Raster;
}

} // namespace

bool Carving::usesLaserBit() const
{
    if (!_board)
        return false;
    // The current cut's bit decides alone when there is one; the board's pattern bit is asked only
    // otherwise.
    if (currentCut && currentCut->bit)
        return isLaserTool(currentCut->bit);
    return isLaserTool(_board->patternBit());
}

bool Carving::hasCutDepth() const
{
    if ((_carvingType == PatternCarving && rasterBody(pattern)) || region)
        return true;
    if (decorated && rasterBody(pattern))
        return true;
    if (_carvingType == Drill && defaultCut && defaultCut->depth.value() != 0)
        return true;
    if (defaultCut && defaultCut->bit) {
        switch (_carvingType) {
        case VectorOutline:
        case OvalOutline:
        case EdgeRout:
        case Union: return true;
        case PatternCarving:
            if (pattern.body && pattern.body->renderMode != Pattern::Centerline)
                return true;
            // A centerline pattern, like a closed path below, does not qualify through its bit,
            // but the tab profile or trajectory can still make the answer true.
            break;
        case PathCarving:
            if (!pathSpline || !pathSpline->isClosed())
                return true;
            break;
        default: break;
        }
    }
    return _tabProfile >= 2 || trajectory != nullptr;
}

bool Carving::countsAsRelief() const
{
    return (_carvingType == PatternCarving && rasterBody(pattern)) || region;
}

bool Carving::hasFullDepth() const
{
    if (!countsAsRelief() || !_board || !currentCut)
        return false;
    const int kind = surface ? int(surface->type) : 0;
    if (kind >= Surface::TypeExtrude && kind <= Surface::TypeSweepRound)
        return false;
    const Dim limit = currentCut->getMaxCarvDepth();
    const Dim thickness = _board->faceDepth(0);
    // Equality counts as full depth: a limit of 0.75 on a 0.75 thick board gives true, 0.5 gives
    // false.
    return limit.isEqual(thickness) || limit > thickness;
}
