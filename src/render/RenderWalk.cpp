// The render walk of one face.
#include "render/RenderWalk.h"

#include "render/FaceWalkVectors.h"
#include "render/LayerMerge.h"
#include "render/RasterGroups.h"
#include "render/RenderBody.h"
#include "render/RotaryKeepOut.h"

#include "bits/Bit.h"
#include "board/BoardScript.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPatternData.h"
#include "carving/CarvingShapeOps.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/MemoryStatus.h"
#include "geometry/Rounding.h"
#include "patterns/Surface.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <shared_mutex>
#include <vector>

namespace RenderWalk {

namespace {

// Read at every face render, so that a diagnostic run can switch it
// without a new process.
bool phasesOn()
{
    return !qgetenv("HB_RENDER_PHASES").isEmpty();
}

int cutDepth(const Carving* c)
{
    const Cut* cut = c->currentCut ? c->currentCut : c->defaultCut;
    return cut ? static_cast<int>(cut->depth.value()) : 0;
}

bool rasterPattern(const Carving* c)
{
    return c->carvingType() == Carving::PatternCarving &&
           (!c->pattern.body || c->pattern.body->renderMode == Pattern::Raster);
}

void setRect(Carving* c, int x, int y, int w, int h)
{
    c->renderX = x;
    c->renderY = y;
    c->renderWidth = w;
    c->renderHeight = h;
}

void setRectFromDimensions(Carving* c)
{
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    setRect(c, TykMath::roundHalfAway(x), TykMath::roundHalfAway(y), TykMath::roundHalfAway(w), TykMath::roundHalfAway(h));
}

void logNoRaster(const Carving* c)
{
    const Pattern::Data* body = c->pattern.body;
    const bool isRaster = rasterPattern(c) || c->region;
    // A surface of type 0 is no surface.
    const Surface* surface = c->surface && c->surface->type != Surface::TypeNone ? c->surface.get() : nullptr;
    qDebug("render: NO RASTER for '%s' -- region=%d decorated=%d isRaster=%d patternWH=%dx%d renderMode=%d traj=%d "
           "tab=%d surfType=%d surfDirty=%d dirty=%d",
           qPrintable(c->name.left(20)), c->region ? 1 : 0, c->decorated ? 1 : 0, isRaster ? 1 : 0,
           body ? body->width() : 0, body ? body->height() : 0, body ? static_cast<int>(body->renderMode) : 0,
           c->trajectory ? 1 : 0, c->tabProfile() >= 2 ? 1 : 0, surface ? static_cast<int>(surface->type) : -1,
           surface ? (surface->regionChanged ? 1 : 0) : -1, c->dirty ? 1 : 0);
}

} // namespace

Lists buildLists(Board& board, Board::Face face)
{
    Lists lists;
    QList<Carving*>& renderList = board.renderLists[face];
    renderList.clear();
    int n = 2;
    CarvingNodeIterator it(board.rootList(face), CarvingNodeIterator::CarvingsOnly);
    if (board.boardScript()) {
        // A compile's copies come in dirty: the outlines that stand alone
        // are brought up to date together first, each with the raster path
        // the compile walks (32 times finer than a preview's).
        std::vector<Carving*> carvings;
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true))
            carvings.push_back(static_cast<Carving*>(node));
        Carving::updateAlone(carvings, 32);
    }
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true), ++n) {
        auto* c = static_cast<Carving*>(node);
        renderList.append(c);
        c->renderId = n - 1;
        c->renderDepth = 0;
        c->depthMapValid = false;
        if (c->dirty)
            c->updateCarving(0);
        if (c->hidden)
            continue;
        const Pattern::Data* body = c->pattern.body;
        const bool relief = c->carvingType() == Carving::PatternCarving ||
                            (c->carvingType() == Carving::VectorOutline && c->decorated);
        if (relief && body && body->vdata && c->enclosingVectorGroup()) {
            // The vector group draws it.
            setRect(c, 0, 0, 0, 0);
            continue;
        }
        bool placed = false;
        if (c->decorated && !(body && body->renderMode != Pattern::Raster)) {
            // The decorated outline's relief as it stands; its placement is
            // the outline's extent.
            // The relief laid along the outline; it is placed where its
            // outlines lie.
            int x = 0, y = 0;
            c->renderPattern = c->transformedPlaced(&x, &y);
            setRect(c, x, y, c->renderPattern.width(), c->renderPattern.height());
            placed = true;
        } else if (!c->decorated && (rasterPattern(c) || c->region) && body) {
            setRectFromDimensions(c);
            placed = true;
        }
        if (placed) {
            c->renderDepth = cutDepth(c);
            lists.reliefs.append(c);
            continue;
        }
        if (c->trajectory) {
            // The relief the trajectory lays out, where it lays it.
            int x = 0, y = 0;
            CarvingShapeOps* ops = CarvingShapeOps::instance();
            c->renderPattern = ops ? ops->trajectoryPattern(c->trajectory, &x, &y) : Pattern();
            setRect(c, x, y, c->renderPattern.width(), c->renderPattern.height());
            c->renderDepth = cutDepth(c);
            lists.reliefs.append(c);
            continue;
        }
        if (c->tabProfile() >= 2) {
            const QList<Vertex*>& v = c->vertices();
            double a = 0;
            if (v.size() >= 2)
                a = std::atan2(v[1]->y() - v[0]->y(), v[1]->x() - v[0]->x());
            double x = 0, y = 0, w = 0, h = 0;
            c->dimensions(&x, &y, &w, &h);
            const double tw = c->tabWidth;
            const int px = static_cast<int>(x) - static_cast<int>(std::fabs(tw * std::sin(a) * 0.5) + 0.5);
            const int py = static_cast<int>(y) - static_cast<int>(std::fabs(tw * std::cos(a) * 0.5) + 0.5);
            setRect(c, px, py, c->pattern.width(), c->pattern.height());
            c->renderDepth = cutDepth(c);
            lists.tabs.append(c);
            continue;
        }
        setRect(c, 0, 0, 0, 0);
        c->renderDepth = 0;
        if (c->region || rasterPattern(c))
            logNoRaster(c);
    }
    board.ownerBound[face] = n;
    for (qsizetype i = 0; i < lists.reliefs.size();) {
        if (lists.reliefs[i]->usesLaserBit())
            lists.laserReliefs.append(lists.reliefs.takeAt(i));
        else
            ++i;
    }
    return lists;
}

void vectorWork(Board& board, Board::Face face)
{
    FaceWalkVectors::nonRasterAndPockets(board, face);
    FaceWalkVectors::cutOuts(board, face);
}

void carveOnScan(Board& board, Board::Face face)
{
    const Pattern::Data* body = board.scanPatternB.body;
    FaceGrid& g = board.grids[face];
    if (!body || g.isEmpty())
        return;
    const_cast<Pattern::Data*>(body)->ensureFullRes();
    const int s = board.resolutionShift;
    const float r = body->rise;
    const float N = static_cast<float>(std::max(1, body->depth));
    const bool compiling = board.boardScript() != nullptr;
    const float limit = 16.0f * board.faceDepthUnits(face);
    // The scan covers its own size, reduced to the working grid and clipped
    // to the face.
    const int columns = std::min(g.columns(), (body->width() + (1 << s) - 1) >> s);
    const int rows = std::min(g.rows(), (body->height() + (1 << s) - 1) >> s);
    for (int i = 0; i < rows; ++i) {
        float* z = g.z.get() + static_cast<qsizetype>(i) * g.columns();
        for (int j = 0; j < columns; ++j) {
            const int px = std::min(j << s, body->width() - 1);
            const int py = std::min(i << s, body->height() - 1);
            const int d = static_cast<int>((1.0f - body->cell(px, py) / N) * r * 2048.0f);
            if (compiling && z[j] == 0)
                continue;
            z[j] = board.sledAdd ? z[j] + d : std::max(static_cast<float>(d), static_cast<float>(static_cast<int>(z[j])));
            z[j] = std::min(z[j], limit);
        }
    }
}

void rotaryFinish(Board& board, Board::Face face)
{
    FaceGrid& g = board.grids[face];
    if (g.isEmpty())
        return;
    const double u = board.unitsPerInch();
    const int s = board.resolutionShift;
    const int H = board.faceHeightUnits(0);
    const int a = static_cast<int>((RotaryKeepOut::HeadRegion + RotaryKeepOut::PartingRegion) * u);
    const int b = static_cast<int>((RotaryKeepOut::PartingRegion + RotaryKeepOut::TailRegion) * u);
    const int e = H - b;
    const int headRows = static_cast<int>(RotaryKeepOut::HeadRegion * u);
    const int tailRows = static_cast<int>(RotaryKeepOut::TailRegion * u);
    const int columns = std::min(g.columns(), (board.faceWidthUnits(0) + (1 << s) - 1) >> s);
    // The carving zone, in working rows clipped to the grid.
    const int zoneFirst = std::max(0, a >> s);
    const int zoneLast = std::min(g.rows() - 1, (e - 1) >> s);
    int zmin = 32767;
    if (a < e) {
        for (int i = zoneFirst; i <= zoneLast; ++i) {
            const float* z = g.z.get() + static_cast<qsizetype>(i) * g.columns();
            for (int j = 0; j < columns; ++j)
                zmin = std::min(zmin, static_cast<int>(z[j]));
        }
    }
    if (zmin == 32767) {
        // No carving zone: nothing to keep out from.
        board.rotaryBackDepth = 0;
        return;
    }
    zmin = std::max(zmin, -32768);
    board.rotaryBackDepth = static_cast<float>(zmin);
    const float p = 16.0f * static_cast<float>(board.faceDepthUnits(face) - board.coreRadius);
    const float slope = p > zmin ? static_cast<float>((p - zmin) / (RotaryKeepOut::PartingRegion * u)) : 0.0f;
    const int tailStart = H - tailRows;
    for (int i = 0; i < g.rows(); ++i) {
        const int row = i << s; // the first unit row of the working row
        if (row >= H)
            break;
        float value;
        if (row < headRows || row >= tailStart)
            value = static_cast<float>(zmin);
        else if (row < a)
            value = zmin + (row - headRows) * slope;
        else if (row >= e)
            value = zmin + (tailStart - 1 - row) * slope;
        else
            continue;
        float* z = g.z.get() + static_cast<qsizetype>(i) * g.columns();
        std::fill(z, z + columns, value);
    }
}

void laserMergeBack(Board& board, Board::Face face, const std::vector<float>& millingZ,
                    const std::vector<quint16>& millingOwner)
{
    FaceGrid& g = board.grids[face];
    const size_t cells = static_cast<size_t>(g.columns()) * g.rows();
    if (g.isEmpty() || millingZ.size() != cells || millingOwner.size() != cells)
        return;
    const std::vector<quint16> laserOwner(g.owner.get(), g.owner.get() + cells);
    std::copy(millingZ.begin(), millingZ.end(), g.z.get());
    std::copy(millingOwner.begin(), millingOwner.end(), g.owner.get());
    for (size_t i = 0; i < cells; ++i) {
        if ((laserOwner[i] & 0x7fff) == 0)
            continue;
        if (board.laserEditMode || (g.owner[i] & 0x7fff) == 0)
            g.owner[i] = laserOwner[i];
    }
}

namespace {

LayerTarget faceTarget(Board& board, Board::Face face)
{
    FaceGrid& g = board.grids[face];
    LayerTarget t;
    t.board = &board;
    t.z = g.z.get();
    t.owner = g.owner.get();
    t.width = board.faceWidthUnits(face);
    t.endRow = board.faceHeightUnits(face);
    t.factor = board.subsampleFactor;
    t.rowLength = g.columns();
    t.shift = board.resolutionShift;
    return t;
}

// The laser layer of a compile pass: the milling maps are set aside and the
// laser reliefs rendered alone, so that the laser work is emitted from them;
// the milling maps come back afterwards.
void laserComposite(Board& board, Board::Face face, std::vector<float>* savedZ, std::vector<quint16>* savedOwner)
{
    FaceGrid& g = board.grids[face];
    const size_t cells = static_cast<size_t>(g.columns()) * g.rows();
    savedZ->assign(g.z.get(), g.z.get() + cells);
    savedOwner->assign(g.owner.get(), g.owner.get() + cells);
    std::fill(g.z.get(), g.z.get() + cells, 0.0f);
    std::fill(g.owner.get(), g.owner.get() + cells, quint16(0));
    LayerMerge::renderLayer(board.rootList(face), faceTarget(board, face), LayerMerge::LaserOnly);
    double lo = 1e30, hi = -1e30;
    long count = 0;
    for (size_t i = 0; i < cells; ++i) {
        if ((g.owner[i] & 0x7fff) == 0)
            continue;
        lo = std::min(lo, static_cast<double>(g.z[i]));
        hi = std::max(hi, static_cast<double>(g.z[i]));
        ++count;
    }
    if (count)
        qDebug("laser composite (before renderScale): z %.1f .. %.1f over %ld cell(s), board depth %d units (%d in z)",
               lo, hi, count, board.faceDepthUnits(0), 16 * board.faceDepthUnits(0));
}

} // namespace

namespace {

// The accumulated times of the raster phase, for the phase log.
struct RasterTiming {
    qint64 totalMs = 0;
    qint64 featherAboveMs = 0;
    qint64 splitMs = 0;
    qint64 emitMs = 0;
    qint64 roughMs = 0;
    qint64 draftMs = 0;
    qint64 featherMs = 0;
    qint64 applyBitMs = 0;
};

// The raster groups of the face, the milling ones first, then the laser ones
// (over the laser layer alone in a compile pass).
RasterTiming rasterGroups(Board& board, Board::Face face, bool analysis, OfflineTask** chain, Lists& lists)
{
    QElapsedTimer phase;
    phase.start();
    BoardScript* script = board.boardScript();
    RasterGroups::Context ctx;
    ctx.board = &board;
    ctx.face = face;
    ctx.analysis = analysis;
    ctx.chain = chain;
    ctx.margin = script ? TykMath::roundHalfAway(board.unitsPerInch() * Board::FEATHER_ABOVE) : 0;
    ctx.patternBit = board.patternBit() ? board.patternBit() : Board::defaultBit();
    ctx.halfWidth =
        ctx.patternBit ? TykMath::roundHalfAway(ctx.patternBit->width() * board.unitsPerInch() * 0.5) : 0;
    ctx.tabs = lists.tabs;
    ctx.ownerSeen.assign(static_cast<size_t>(std::max(0, board.ownerBound[face])), 0);
    std::vector<float> millingZ;
    std::vector<quint16> millingOwner;
    bool composited = false;
    for (;;) {
        if (lists.reliefs.isEmpty()) {
            if (lists.laserReliefs.isEmpty())
                break;
            if (script && !analysis) {
                laserComposite(board, face, &millingZ, &millingOwner);
                ctx.millingZ = millingZ.data();
                composited = true;
            }
            lists.reliefs = lists.laserReliefs;
            lists.laserReliefs.clear();
        }
        RasterGroups::runGroup(ctx, lists.reliefs);
    }
    if (composited)
        laserMergeBack(board, face, millingZ, millingOwner);
    RasterTiming t;
    t.totalMs = phase.elapsed();
    t.featherAboveMs = ctx.featherAboveMs;
    t.splitMs = ctx.splitNs / 1000000;
    t.emitMs = ctx.emitNs / 1000000;
    t.roughMs = ctx.roughNs / 1000000;
    t.draftMs = ctx.draftMs;
    t.featherMs = ctx.featherMs;
    t.applyBitMs = ctx.applyBitMs;
    return t;
}

} // namespace

void renderLaserLayer(Board& board, Board::Face face)
{
    const std::shared_lock lock(board.nodeTreeLock());
    if (board.grids[face].isEmpty())
        return;
    LayerMerge::renderLayer(board.rootList(face), faceTarget(board, face), LayerMerge::LaserOnly);
}

void renderFace(Board& board, Board::Face face, bool analysis, OfflineTask** chain)
{
    const std::shared_lock lock(board.nodeTreeLock());
    const bool auxiliary = board.editorBoard || board.envelopeBoard || board.trajectoryBoard;
    // A working board's bundle carvings turned, sized or flipped since the
    // copies were placed: they are placed again.
    if (board.trajectoryBoard && face == Board::Face0)
        if (CarvingShapeOps* ops = CarvingShapeOps::instance())
            ops->checkTrajectoryBoard(&board);
    BoardScript* script = board.boardScript();
    if (!auxiliary || board.previewChanged) {
        FaceGrid& g = board.grids[face];
        Lists lists = buildLists(board, face);
        // The outlines are up to date now: a compile's raster paths of them
        // are built while the reliefs render, for the walk.
        const std::shared_ptr<Carving::RoutPathsAhead> paths =
            g.isEmpty() ? nullptr : FaceWalkVectors::startRoutPaths(board, face);
        const bool phases = phasesOn();
        QElapsedTimer phase;
        phase.start();
        if (!g.isEmpty()) {
            LayerMerge::transformedMs = 0;
            LayerMerge::transformedBytes = 0;
            LayerMerge::renderLayer(board.rootList(face), faceTarget(board, face), LayerMerge::NoLaserOnly);
            if (phases) {
                qDebug("PHASE renderLayer(milling): %lld ms  (transformed %lld ms)  RSS %ld MB",
                       static_cast<long long>(phase.elapsed()), static_cast<long long>(LayerMerge::transformedMs),
                       -1L);
                qDebug("PHASE reliefs built %lld MB   RSS %ld MB",
                       static_cast<long long>(LayerMerge::transformedBytes >> 20), -1L);
            }
            if ((board.laser || board.isTarvish2()) && face == Board::Face0 && !script) {
                board.laserPainted = false;
                board.laserNeedsClear = true;
            }
            // The milling reliefs are shaped and cut in their raster groups;
            // the laser reliefs follow them. In a compile pass the laser
            // layer is rendered on its own and the milling maps put back.
            // A cancelled render stops between the steps (see RenderBody::stopped).
            const bool cancelled = RenderBody::stopped(board);
            // The outlines are walked on helper threads while the reliefs are
            // cut, where their raster paths are ready by now.
            std::unique_ptr<CarvingWalkAhead> ahead =
                cancelled ? nullptr : FaceWalkVectors::startWalkAhead(board, face, paths.get());
            const RasterTiming rt =
                cancelled ? RasterTiming() : rasterGroups(board, face, analysis, chain, lists);
            if (board.sled && face == Board::Face0)
                carveOnScan(board, face);
            // The reliefs' shaping freed much on the render's helpers that
            // the outlines' walk, on threads of its own, cannot take again:
            // a compile gives it back before the walk builds its points. Only
            // on a face whose maps are as large as the heaps keep at their
            // tops (64 MiB, as keepFreedMemoryForReuse sets), where the
            // shaping frees that much: on a small board, handing back every
            // free page costs the compile milliseconds on this thread, and
            // more again as the walk and the plans fault them in anew.
            const FaceGrid& maps = board.grids[face];
            const unsigned long long mapBytes =
                static_cast<unsigned long long>(maps.columns()) * maps.rows() * (sizeof(float) + sizeof(quint16));
            if (script && mapBytes >= (64ull << 20))
                returnFreedMemory();
            board.takeZSnapshotOnWrite(face);
            board.pocketFloorFace = face;
            board.buildPocketFloors();
            const FaceWalkVectors::Timing vt =
                RenderBody::stopped(board)
                    ? FaceWalkVectors::Timing()
                    : FaceWalkVectors::run(board, face, analysis, paths.get(), std::move(ahead));
            if (board.rotary)
                rotaryFinish(board, face);
            if (phases) {
                const int f = static_cast<int>(face);
                qDebug("PHASE SECTIONS face %d: rasterGroups %lld, nonRaster+pockets %lld, cutOut %lld, "
                       "vectorGroups+rest %lld (ms)",
                       f, static_cast<long long>(rt.totalMs), static_cast<long long>(vt.nonRasterMs),
                       static_cast<long long>(vt.cutOutMs), static_cast<long long>(vt.vectorGroupsMs));
                qDebug("PHASE RASTER face %d: featherAboveBoard %lld, trim/split %lld, carveRaster %lld, roughing "
                       "%lld, doDraft %lld (ms)",
                       f, static_cast<long long>(rt.featherAboveMs), static_cast<long long>(rt.splitMs),
                       static_cast<long long>(rt.emitMs), static_cast<long long>(rt.roughMs),
                       static_cast<long long>(rt.draftMs));
                qDebug("PHASE feather %lld ms, applyBit %lld ms   RSS %ld MB", static_cast<long long>(rt.featherMs),
                       static_cast<long long>(rt.applyBitMs), -1L);
            }
        }
    }
    board.clearZSnapshot();
    board.pocketFloorFace = -1;
    if (script && (board.rotary || board.fourthAxis))
        script->updateBackDepth(static_cast<int>(board.faceDepthUnits(0) - board.rotaryBackDepth / 16));
}

} // namespace RenderWalk
