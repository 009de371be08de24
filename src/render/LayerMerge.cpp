// The relief compositor.
#include "render/LayerMerge.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "carving/LaserSettings.h"
#include "patterns/Surface.h"

#include <QElapsedTimer>
#include <QRect>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

// Lower classes merge first: types 1, 3, 8 and 2 in that order, then 4, 5 and 13 together, then
// 10, then the rest and unknown types. A clip adds one, so a clipped node comes after unclipped
// ones of its type and finds their cells already owned.
int SortedNodeList::orderClass(int mergeType, int clipType)
{
    static constexpr int table[13] = {0, 6, 2, 8, 8, 11, 11, 4, 11, 10, 11, 11, 8};
    const int cls = mergeType >= 1 && mergeType <= 13 ? table[mergeType - 1] : 11;
    return cls + (clipType != 0 ? 1 : 0);
}

void SortedNodeList::sort()
{
    keys.clear();
    // The position in the list breaks ties, because std::sort does not keep equal elements in
    // order. An unclipped node of type 3 at position 5 gets 2 * 1000000 + 5. The classes stay
    // apart as long as the list has under a million nodes.
    for (qsizetype p = 0; p < nodes.size(); ++p)
        keys.insert(nodes[p], static_cast<qint64>(orderClass(nodes[p]->mergeType, nodes[p]->clipType)) * 1000000 + p);
    std::sort(nodes.begin(), nodes.end(), [this](CarvingNode* a, CarvingNode* b) { return keys.value(a) < keys.value(b); });
    // The keys serve the comparison only and hold positions from before the sort.
    keys.clear();
}

namespace LayerMerge {

// Running totals of the time and bytes spent on transforms in mergeCarving, atomic so that
// additions from several threads are not lost.
std::atomic<qint64> transformedMs{0};
std::atomic<qint64> transformedBytes{0};

namespace {

bool isCarving(const CarvingNode* node)
{
    return node->type == CarvingNode::CarvingNodeType;
}

bool surfaceFilled(const Carving* c)
{
    return c->surface && c->surface->type != Surface::TypeNone;
}

// A region builds its relief from its surface when the surface asks for it,
// when the working resolution changed, or when a typed surface has given it
// none yet (an untyped surface's relief is the carving's own pattern, which
// the merge takes anyway).
void regenerateSurface(Carving* c)
{
    // Other carvings have no relief built from a surface.
    if (!c->region)
        return;
    const bool asks = c->surface && c->surface->regionChanged;
    const bool resolution = c->board() && c->board()->resolutionChangedSinceRender();
    const bool none = surfaceFilled(c) && !c->renderPattern.body;
    if (asks || resolution || none)
        c->genSurfacePattern();
}

// A pattern carving whose pattern has no body or renders as a raster.
bool rasterPattern(const Carving* c)
{
    // A missing body counts as a raster.
    return c->carvingType() == Carving::PatternCarving && (!c->pattern.body || c->pattern.body->renderMode == Pattern::Raster);
}

// A relief carving inside a vector group: the group's own work draws it.
bool groupOwnsRelief(const Carving* c)
{
    const bool carriesRelief =
        c->carvingType() == Carving::PatternCarving || (c->carvingType() == Carving::VectorOutline && c->decorated);
    return carriesRelief && c->pattern.body && c->pattern.body->vdata && c->enclosingVectorGroup();
}

float tiny(float v)
{
    // Zero and values too small for a normal float become the smallest positive one. This matters
    // to merge type 12, which passes over cells that are exactly 0.
    return std::fabs(v) <= FLT_MIN ? FLT_MIN : v;
}

// Cell index of a unit point relative to the target's origin.
qsizetype cellOf(const LayerTarget& t, int column, int row)
{
    // A negative row length means the rows are packed at the target's width.
    const int rowLength = t.rowLength < 0 ? t.width : t.rowLength;
    // The buffer begins at startRow, so rows count from there, but columns count from 0. With a
    // shift of 1, startRow 100 and 300 cells a row, column 6 of row 104 is (52 - 50) * 300 + 3 =
    // 603.
    return static_cast<qsizetype>((row >> t.shift) - (t.startRow >> t.shift)) * rowLength + (column >> t.shift);
}

int roundToFactor(int v, int f)
{
    // Nearest multiple, halves going up, never below 0: for a factor of 4, 5 gives 4 and 6 gives
    // 8. The result can pass the end of a raster, so callers check it.
    return std::max(0, (v + f / 2) / f * f);
}

int firstMultipleAtOrAfter(int v, int f)
{
    // For a factor of 4, 5 gives 8. Loops start on such multiples so that bands with different
    // start rows sample the same points.
    if (v <= 0)
        return 0;
    return (v + f - 1) / f * f;
}

struct Sample {
    float S;
    quint16 owner;
};

// Writes one sample into the destination by the merge and clip rules.
void mergeCell(const LayerTarget& t, qsizetype at, float S, float u, int mergeType, int clipType, quint16 id, float T16)
{
    float& D = t.z[at];
    quint16& O = t.owner[at];
    // A cell without an owner is empty whatever its height, which is why the merge types ask for
    // the owner and not for a height of 0.
    const bool owned = (O & 0x7fff) != 0;
    // Inclusive clipping keeps to cells that something already owns, exclusive clipping to empty
    // ones. An unknown clip type writes nothing.
    switch (clipType) {
    case CarvingNode::ClipNone: break;
    case CarvingNode::ClipInclusive:
        if (!owned)
            return;
        break;
    case CarvingNode::ClipExclusive:
        if (owned)
            return;
        break;
    default: return;
    }
    // Height and owner change together, so a cell always names the carving that set its height.
    auto write = [&](float v) {
        D = v;
        O = id;
    };
    switch (mergeType) {
    // The smaller value wins, and an empty cell takes the sample. The cap is the board's thickness
    // in z units.
    case 1:
    case 8:
        if (D > S || !owned)
            write(std::min(S, T16));
        break;
    case 2:
        if (!owned)
            write(S);
        break;
    // Averages with what is there, so the result depends on the merge order.
    case 3: write(owned ? (S + D) / 2 : S); break;
    // S counts as a distance from the reference u, taken off the height already there: with u =
    // 160, S = 100 and D = 200 the cell becomes 140. The result may fall below 0 here, while type
    // 13 stops at 0.
    case 4: write(owned ? std::min(D - (u - S), T16) : S); break;
    case 5:
        // Deepens existing cells only; empty ones stay empty.
        if (owned)
            write(std::min(S + D, T16));
        break;
    // Resets the height to 0 but still takes the cell over.
    case 10: write(0); break;
    case 12:
        // Goes by the height alone and doesn't ask for an owner.
        if (D != 0 && D > S)
            write(S);
        break;
    case 13: write(owned ? std::min(std::max(0.0f, D - (u - S)), T16) : S); break;
    default: break;
    }
    if (t.minOut && D < *t.minOut)
        *t.minOut = D;
    else if (t.maxOut && D > *t.maxOut)
        *t.maxOut = D;
}

void mergeGroup(CarvingGroup* group, const LayerTarget& t, int x, int y)
{
    const QRect r = group->bufferRect;
    const int bw = r.width();
    const int bh = r.height();
    // A group whose buffers were not made merges nothing.
    if (bw <= 0 || bh <= 0 || !group->heightBuffer || !group->tagBuffer)
        return;
    const int f = std::max(1, t.factor);
    const float* hb = group->heightBuffer.get();
    const quint16* tb = group->tagBuffer.get();
    const int c0 = firstMultipleAtOrAfter(std::max(x, 0), f);
    const int c1 = std::min(x + bw, t.width);
    const int r0 = firstMultipleAtOrAfter(std::max(t.startRow, y), f);
    const int r1 = std::min(y + bh, t.endRow);
    // Finds the buffer cell for a target point, rounded to the factor because the children wrote
    // only on such multiples. False when the rounding lands past the buffer.
    auto source = [&](int column, int row, int* bc, int* br) {
        *bc = roundToFactor(column - x, f);
        *br = roundToFactor(row - y, f);
        return *bc < bw && *br < bh;
    };
    float lo = std::numeric_limits<float>::max();
    float hi = -std::numeric_limits<float>::max();
    bool any = false;
    // The range has to be known before anything is merged, so the cells are walked twice: once for
    // lo and hi, once to merge.
    for (int row = r0; row < r1; row += f) {
        // Checked once a row. A stopped merge leaves the target half done, so its content is not
        // to be used.
        if (LayerMerge::stopped(t))
            return;
        for (int column = c0; column < c1; column += f) {
            int bc, br;
            if (!source(column, row, &bc, &br))
                continue;
            const qsizetype i = static_cast<qsizetype>(br) * bw + bc;
            // No child wrote this cell, so its 0 is not a height.
            if ((tb[i] & 0x7fff) == 0)
                continue;
            lo = std::min(lo, hb[i]);
            hi = std::max(hi, hb[i]);
            any = true;
        }
    }
    if (!any)
        return;
    // The group's largest height is the reference that merge types 4 and 13 measure from.
    const float u = hi;
    const float v = hi - lo;
    const float T16 = 16.0f * static_cast<float>(t.board ? t.board->faceDepthUnits(group->face()) : 0);
    for (int row = r0; row < r1; row += f) {
        if (LayerMerge::stopped(t))
            return;
        for (int column = c0; column < c1; column += f) {
            int bc, br;
            if (!source(column, row, &bc, &br))
                continue;
            const qsizetype i = static_cast<qsizetype>(br) * bw + bc;
            if ((tb[i] & 0x7fff) == 0)
                continue;
            float S = hb[i];
            // Children that went below 0 have the whole range squeezed back to start near 0. With
            // lo = -20 and hi = 100, a height of 40 becomes (60 * 100 + 60) / 120 = 50.5. The test
            // of v avoids a division by zero.
            if (lo < 0 && v > 0)
                S = ((S - lo) * hi + v / 2) / v;
            // The child's own tag is passed on, so cells end up owned by the carving inside the
            // group.
            mergeCell(t, cellOf(t, column, row), S, u, group->mergeType, group->clipType, tb[i], T16);
        }
    }
}

void mergeCarving(Carving* c, const LayerTarget& t, int x, int y)
{
    Board* board = t.board;
    // The relief: a placed tab merges its source pattern when the caller
    // asks for sources, else nothing; every other carving its render
    // relief, or its transformed pattern where the face walk placed none.
    Pattern relief;
    if (c->tabProfile() >= 2) {
        if (!t.useSource)
            return;
        // The source pattern is brought up to date before it is read.
        if (c->isDirty())
            c->updateCarving(0);
        relief = c->pattern;
    } else {
        // The relief as placed: turned, scaled, flipped, tilted and so on.
        if (c->renderPattern.body) {
            relief = c->renderPattern;
        } else {
            QElapsedTimer timer;
            timer.start();
            relief = c->transformed();
            LayerMerge::transformedMs += timer.elapsed();
            LayerMerge::transformedBytes += static_cast<qint64>(relief.width()) * relief.height() * sizeof(float);
            // The transform heeds the same stop (see renderBand); what it
            // gave then may be half-made.
            if (LayerMerge::stopped(t))
                return;
        }
    }
    const Pattern::Data* source = c->pattern.body;
    int rw = c->renderWidth;
    int rh = c->renderHeight;
    if (source && source->renderMode != Pattern::Raster) {
        // These modes have no relief to merge.
        if (source->renderMode == Pattern::Outline || source->renderMode == Pattern::Centerline)
            return;
    } else if (c->envelope || (source && source->grid && !(c->surface && c->surface->regionChanged))) {
        rw = relief.width();
        rh = relief.height();
    }
    if (rw <= 0 || rh <= 0)
        return;
    Pattern::Data* data = relief.body;
    // The loops below trust the declared size, so a smaller raster is skipped whole instead of
    // being partly merged.
    if (data && data->width() > 0 && data->height() > 0 && (data->width() < rw || data->height() < rh)) {
        qDebug("mergeLayer: %s declares %dx%d but its raster is %dx%d -- skipped", qPrintable(c->name), rw, rh,
               data->width(), data->height());
        return;
    }

    // Level to depth.
    const float upi = board ? board->unitsPerInch() : 0;
    const float u = static_cast<float>(c->renderDepth) * 16.0f;
    const Cut* cut = c->currentCut ? c->currentCut : c->defaultCut;
    float G = 0;
    // The rise is either a dimension or a percentage of the pattern's own rise. At 50 percent, a
    // pattern rise of 0.5 and 200 units per inch it is 0.5 * 0.5 * 200 * 16 = 800.
    if (cut && cut->riseDimension)
        G = static_cast<float>(cut->rise.value() * 16.0);
    else if (cut && data)
        G = static_cast<float>(cut->rise.value() / 100.0 * data->rise * upi * 16.0);
    const int mergeType = c->mergeType;
    // Keeps the relief's top from rising past height 0. Types 4, 5 and 13 work relative to the
    // existing height, so their rise is not limited by u.
    if (G > u && mergeType != 4 && mergeType != 5 && mergeType != 13)
        G = u;
    const bool laserRelief = c->usesLaserBit() && (rasterPattern(c) || surfaceFilled(c));
    // A laser relief uses the full depth as its tone range, whatever the cut's rise says.
    if (laserRelief)
        G = u;
    const int L = data ? data->depth : 1;
    // Stores the line from level to depth: level 1 lies at u, the top level at u - G. With u =
    // 160, G = 100 and 101 levels the slope is -1 and the offset 161, so level 101 gives 60.
    if (L >= 2) {
        c->depthMapSlope = -G / static_cast<float>(L - 1);
        c->depthMapOffset = G / static_cast<float>(L - 1) + u;
    } else {
        c->depthMapSlope = 0;
        c->depthMapOffset = u - G;
    }
    c->depthMapValid = true;
    // Index 0 would mark the written cells as empty. The depth map above is set by then, even
    // though nothing is merged.
    if (!data || c->renderId == 0)
        return;

    const int f = std::max(1, t.factor);
    const int c0 = firstMultipleAtOrAfter(std::max(x, 0), f);
    const int c1 = std::min(x + rw, t.width);
    const int r0 = firstMultipleAtOrAfter(std::max(t.startRow, y), f);
    const int r1 = std::min(y + rh, t.endRow);
    const int cellColumns = data->width();
    const int cellRows = data->height();

    float base = u;
    // Takes the smallest height under the relief's covered cells, at most u, as one base for the
    // whole relief. This needs its own pass before the merge, which would overwrite the heights it
    // reads.
    if (mergeType == 8) {
        // The relief sits on the surface that is already there.
        for (int row = r0; row < r1; row += f) {
            const int rr = roundToFactor(row - y, f);
            // The row index only grows, so no later row can fit. A column past the edge is merely
            // passed over.
            if (rr >= rh || rr >= cellRows)
                break;
            if (LayerMerge::stopped(t))
                return;
            for (int column = c0; column < c1; column += f) {
                const int rc = roundToFactor(column - x, f);
                if (rc >= rw || rc >= cellColumns)
                    continue;
                if (data->cell(rc, rr) != 0)
                    base = std::min(base, t.z[cellOf(t, column, row)]);
            }
        }
    }

    // When direct is set, the height above the floor is itself written as the tone. Raster
    // settings and contour surfaces go back to the usual depth below the surface.
    bool direct = laserRelief;
    if (direct) {
        const LaserSettings settings = c->effectiveLaserSettings();
        if (settings.op == LaserSettings::Raster ||
            (surfaceFilled(c) && (!c->surface || c->surface->type == Surface::TypeContour)))
            direct = false;
    }

    const float T16 = 16.0f * static_cast<float>(board ? board->faceDepthUnits(c->face()) : 0);
    const quint16 id = static_cast<quint16>(c->renderId & 0x7fff);
    for (int row = r0; row < r1; row += f) {
        const int rr = roundToFactor(row - y, f);
        if (rr >= rh || rr >= cellRows)
            break;
        if (LayerMerge::stopped(t))
            return;
        for (int column = c0; column < c1; column += f) {
            const int rc = roundToFactor(column - x, f);
            if (rc >= rw || rc >= cellColumns)
                continue;
            const float U = data->cell(rc, rr);
            // Level 0 lies outside the relief and leaves the target as it is.
            if (U == 0)
                continue;
            // Level 1 is the floor with no height, the top level rises by G: with 101 levels and G
            // = 100, level 51 gives 50. A relief with fewer than two levels rises by G all over.
            float W = L < 2 ? G : (U - 1) * G / static_cast<float>(L - 1);
            // Adds the gap between the board's thickness and the base. With T16 = 320, base = 300
            // and a rise of 50, W is 70, and mergeCell turns an existing 200 into 130.
            if (mergeType == 13)
                W += T16 - base;
            W = tiny(W);
            float S = direct ? std::min(W, base) : base - W;
            S = tiny(S);
            // Type 4 may keep negative samples, since mergeCell uses their distance from the base
            // on owned cells.
            if (S < -1 && mergeType != 4)
                S = 0;
            // The base goes along as the reference that types 4 and 13 subtract from.
            mergeCell(t, cellOf(t, column, row), S, base, mergeType, c->clipType, id, T16);
        }
    }
}

void renderGroup(CarvingGroup* group, const LayerTarget& t, int filter)
{
    const int f = std::max(1, t.factor);
    int minX = std::numeric_limits<int>::max(), minY = std::numeric_limits<int>::max();
    int maxX = std::numeric_limits<int>::min(), maxY = std::numeric_limits<int>::min();
    CarvingNodeIterator it(group->children, CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        // Left out of the bounds for the same reason renderLayer leaves them out of the drawing.
        if (c->hidden || (surfaceFilled(c) && c->shadowedByUnion()))
            continue;
        // Comes before the render size is read, so that the bounds follow the regenerated surface.
        regenerateSurface(c);
        if (c->renderWidth <= 0 || c->renderHeight <= 0)
            continue;
        minX = std::min(minX, c->renderX);
        minY = std::min(minY, c->renderY);
        maxX = std::max(maxX, c->renderX + c->renderWidth);
        maxY = std::max(maxY, c->renderY + c->renderHeight);
    }
    // No carving had a size, so the bounds still hold their start values.
    if (minX > maxX) {
        qWarning("renderLayer: skipping group \"%s\" -- no buffer for rect %d,%d %dx%d", qPrintable(group->name), 0, 0,
                 0, 0);
        return;
    }
    // Also right for negative positions, where C++ gives a negative remainder: with a factor of 4,
    // 5 goes to 8 and -5 to -4.
    auto alignUp = [f](int v) {
        const int a = v + f - 1;
        return a - (((a % f) + f) % f);
    };
    const int bx = alignUp(minX);
    const int by = alignUp(minY);
    // The extent plus one, rounded up to a multiple of the factor: for 20 units and a factor of 4,
    // 25 is cut to 24.
    const int bwRaw = f + 1 + maxX - minX;
    const int bhRaw = f + 1 + maxY - minY;
    const int bw = bwRaw - bwRaw % f;
    const int bh = bhRaw - bhRaw % f;
    group->makeBuffer(QRect(bx, by, bw, bh));
    if (!group->heightBuffer || !group->tagBuffer || bw <= 0 || bh <= 0) {
        qWarning("renderLayer: skipping group \"%s\" -- no buffer for rect %d,%d %dx%d", qPrintable(group->name), bx,
                 by, bw, bh);
        return;
    }
    const qsizetype cells = static_cast<qsizetype>(bw) * bh;
    // Children merge into this buffer by the usual rules, which read height and owner, so both
    // must start empty.
    std::fill(group->heightBuffer.get(), group->heightBuffer.get() + cells, 0.0f);
    std::fill(group->tagBuffer.get(), group->tagBuffer.get() + cells, quint16(0));
    LayerTarget inner;
    inner.board = t.board;
    inner.z = group->heightBuffer.get();
    inner.owner = group->tagBuffer.get();
    // Children subtract this origin from their render position, which puts them in buffer
    // coordinates.
    inner.originX = bx;
    inner.originY = by;
    inner.width = bw;
    inner.rowLength = bw;
    inner.endRow = bh;
    inner.factor = t.factor;
    inner.useSource = t.useSource;
    inner.stop = t.stop;
    renderLayer(group->children, inner, filter);
    // A buffer that was filled only in part must not reach the target.
    if (stopped(t))
        return;
    mergeLayer(group, t, bx - t.originX, by - t.originY);
}

} // namespace

bool entirelyLaser(const CarvingNode* node)
{
    if (isCarving(node))
        return static_cast<const Carving*>(node)->usesLaserBit();
    const auto* group = static_cast<const CarvingGroup*>(node);
    // all_of is true for an empty list, so without this an empty group would pass as laser work.
    if (group->children.isEmpty())
        return false;
    return std::all_of(group->children.begin(), group->children.end(), entirelyLaser);
}

bool containsLaser(const CarvingNode* node)
{
    if (isCarving(node))
        return static_cast<const Carving*>(node)->usesLaserBit();
    const auto* group = static_cast<const CarvingGroup*>(node);
    return std::any_of(group->children.begin(), group->children.end(), containsLaser);
}

void renderLayer(const QList<CarvingNode*>& nodes, const LayerTarget& target, int filter)
{
    SortedNodeList list;
    for (CarvingNode* n : nodes) {
        if (n->hidden)
            continue;
        // A mixed group passes both filters. The filter goes along into renderGroup, where its
        // children are sorted out one by one.
        if (filter == NoLaserOnly && entirelyLaser(n))
            continue;
        if (filter == LaserOnly && !containsLaser(n))
            continue;
        list.nodes.append(n);
    }
    list.sort();
    for (CarvingNode* n : std::as_const(list.nodes)) {
        if (stopped(target))
            return;
        if (!isCarving(n)) {
            // Recursion: the group's children come back through renderLayer into the group's own
            // buffer, then merge into this target as one relief.
            renderGroup(static_cast<CarvingGroup*>(n), target, filter);
            continue;
        }
        auto* c = static_cast<Carving*>(n);
        // Skipped here because the enclosing vector group draws it; merging it as well would apply
        // it twice.
        if (groupOwnsRelief(c))
            continue;
        if (surfaceFilled(c) && c->shadowedByUnion())
            continue;
        regenerateSurface(c);
        // Render positions are on the face, while the merge expects them relative to the target's
        // origin.
        mergeLayer(c, target, c->renderX - target.originX, c->renderY - target.originY);
    }
}

void mergeLayer(CarvingNode* node, const LayerTarget& target, int x, int y)
{
    if (isCarving(node))
        mergeCarving(static_cast<Carving*>(node), target, x, y);
    else
        mergeGroup(static_cast<CarvingGroup*>(node), target, x, y);
}

} // namespace LayerMerge
