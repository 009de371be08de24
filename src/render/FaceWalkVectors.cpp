/*
 * Cuts everything that follows a path into a face's z map and, when the board has a BoardScript,
 * sends the same work to it; that pointer is the switch between preview and compile throughout.
 * run takes three phases in a fixed order: carving outlines with their pockets, cut-outs, then
 * vector groups. Pockets and groups share walkPath, which asks conformLift for a height at each
 * point when the group conforms to the relief. startRoutPaths and startWalkAhead can be called
 * earlier in a compile, and their results are handed to run.
 */
#include "render/FaceWalkVectors.h"

#include "render/LaserPreview.h"

#include "bits/Bit.h"
#include "board/BoardScript.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "carving/CarvingWalkAhead.h"
#include "core/TargetNames.h"
#include "geometry/Path.h"
#include "geometry/Rounding.h"

#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace FaceWalkVectors {

namespace {

// Off unless the variable is exactly "1". It gives conformLift a bound with which to skip or
// shorten its scan.
bool fastBitScan()
{
    return qgetenv("HB_FAST_BITSCAN") == "1";
}

bool isLaser(const Bit* bit)
{
    return bit && bit->description.toolType == Bit::Laser;
}

// A pattern without a body counts as raster too, so the body is never read when null. Both
// outlines and nonRasterAndPockets leave these carvings out.
bool rasterPattern(const Carving* c)
{
    return c->carvingType() == Carving::PatternCarving &&
           (!c->pattern.body || c->pattern.body->renderMode == Pattern::Raster);
}

// A coordinate snapped to the working grid of factor f.
int quantise(double v, int f)
{
    // Half a step is added and the sum taken down to a multiple of f, which must be at least 1.
    // C++ gives a negative remainder for a negative n, hence the correction: with f = 4, 5 gives 7
    // and then 4, while -3 gives -1, remainder 3, and then -4.
    const int n = TykMath::roundHalfAway(v) + f / 2;
    int m = n % f;
    if (m < 0)
        m += f;
    return n - m;
}

// The z snapshot at a board point, 0 without one or off the face.
float snapshotAt(const Board& board, int face, int x, int y)
{
    if (!board.holdsZSnapshot(face))
        return 0;
    const FaceGrid& g = board.grids[face];
    const int s = board.resolutionShift;
    const int c = x >> s, r = y >> s;
    // The signs are tested on x and y themselves, the upper limits on the shifted cell, since the
    // grid may be coarser than the units.
    if (x < 0 || y < 0 || c >= g.columns() || r >= g.rows())
        return 0;
    return board.snapshotCell(c, r);
}

bool olderLine(const Board& board)
{
    return board.machineTarget == QLatin1String(klmTargetName);
}

} // namespace

// Without a script the lift is simply the surface under the point and the state is not touched. In
// a compile the state must not be null: it caches the support for the last rounded position, so
// closely spaced points don't repeat the scan under the bit.
Lift conformLift(Board& board, Board::Face face, double x, double y, Bit* bit, ConformState* state)
{
    const int xi = TykMath::roundHalfAway(x);
    const int yi = TykMath::roundHalfAway(y);
    // The face's own size: a side face may be narrower than the top face.
    const bool inside = xi >= 0 && yi > 0 && xi < board.faceWidthUnits(face) && yi < board.faceHeightUnits(face);
    // Snapshot and pocket floor are both in sixteenths and add up; the result is in units, and 0
    // off the face.
    const double S = inside ? (snapshotAt(board, face, xi, yi) + board.pocketFloorZ(xi, yi)) / 16.0 : 0.0;
    Lift out;
    if (!board.boardScript()) {
        out.lift = S;
        out.support = S;
        return out;
    }
    const double u = board.unitsPerInch();
    const int a = static_cast<int>(u * Board::FEATHER_ABOVE);
    // The lift stays `a` units above the surface but never goes below zero: with a = 3 a surface
    // at 20 gives 17, one at 2 gives 0.
    out.lift = std::max(0.0, S - a);
    const int r = bit ? static_cast<int>(bit->width() * u * 0.5) : 0;
    if (!state->hasLast || state->lastX != xi || state->lastY != yi) {
        // The scan starts from the lift and can only lower it, so the support never ends up above
        // the lift. INT_MIN stands for no bound.
        int L = static_cast<int>(out.lift * 16);
        int bound = INT_MIN;
        if (fastBitScan()) {
            const float floor = board.zDepthCacheFloor(xi, yi, r, face);
            if (floor < 1e9f)
                bound = static_cast<int>(floor - a);
        }
        // The bound is taken as the lowest value the scan could find; if it is not below L, the
        // scan can't change anything and is skipped.
        if (bound < L) {
            const double pocket = board.pocketFloorZ(xi, yi);
            bool done = false;
            for (int dy = -r; dy < r && !done; ++dy)
                for (int dx = -r; dx < r; ++dx) {
                    // Keeps the scan to the disc of the bit: at r = 3 the offset (2, 2) counts
                    // with 8 <= 9, (-3, -1) does not with 10. With r = 0 the loops don't run and
                    // the support equals the lift.
                    if (dx * dx + dy * dy > r * r)
                        continue;
                    const int px = xi + dx, py = yi + dy;
                    if (px < 0 || py < 0 || px >= board.faceWidthUnits(face) || py >= board.faceHeightUnits(face))
                        continue;
                    const int v = static_cast<int>(snapshotAt(board, face, px, py) + pocket - a);
                    const int before = L;
                    L = std::min(L, v);
                    // Once the bound is reached no lower value is expected. The break leaves just
                    // the inner loop, so `done` is needed to end the outer one.
                    if (v < before && v <= bound) {
                        done = true;
                        break;
                    }
                }
        }
        state->support = L;
        state->hasLast = true;
        state->lastX = xi;
        state->lastY = yi;
    }
    out.support = state->support / 16.0;
    return out;
}

void walkPath(Board& board, Board::Face face, const Path& path, const PathCut& cut, ConformState* conform)
{
    // Returning before vectorBegin keeps begin and end paired: an empty path sends the builder
    // neither.
    if (path.isEmpty())
        return;
    BoardScript* script = board.boardScript();
    const double u = board.unitsPerInch();
    // Both factors are held at 1 or more because quantise takes a remainder by f and the points
    // are divided by k.
    const int f = std::max(1, board.subsampleFactor);
    const double k = std::max(1, path.scale());
    if (script) {
        script->vectorBegin(cut.bit, cut.flags, u * cut.depth);
        if (cut.pocket)
            script->vectorMarkPocket();
    }
    const std::vector<Path::GridPoint> points = path.gridPoints();
    int lastQx = 0, lastQy = 0, lastDepth = 0;
    double lastX = 0, lastY = 0, lastZ = 0, lastSupport = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double x = points[i].x / k;
        const double y = points[i].y / k;
        const double z = points[i].z / k;
        Lift lift;
        if (conform) {
            lift = conformLift(board, face, x, y, cut.bit, conform);
            // Support rounded up to whole units: 33 sixteenths give 48 / 16 = 3. With z = 12 and a
            // lift of 25, a bit that reaches 30 units is too short, as 37 - 3 = 34. The flag is
            // only ever set here; vectorGroups clears it before a group's walks.
            const double clearance = static_cast<double>((conform->support + 15) / 16);
            if ((cut.bit && static_cast<int>(cut.bit->maxDepth() * u) < z + lift.lift - clearance) ||
                board.faceDepthUnits(face) < z + lift.lift)
                if (conform->group)
                    conform->group->tooDeep = true;
        }
        if (script) {
            if (i > 0 && path.getMark(static_cast<int>(i) - 1) == 0)
                script->vectorFlush();
            // On a rotary board x is mirrored for the builder alone: at width 100, 30 becomes 70.
            // The preview below uses the unmirrored x.
            script->vectorOptimal(board.rotary ? board.faceWidthUnits(0) - x : x, y, z + lift.lift, lift.support);
        }
        const int qx = quantise(x, f), qy = quantise(y, f);
        // Routs the previous position once the path has left its grid cell, so a run of points in
        // one cell is cut once, at the depth of its last point. lastDepth is 0 before the first
        // point, which also keeps the start values from being cut.
        if (cut.preview && lastDepth != 0 && (qx != lastQx || qy != lastQy))
            board.routScaled(lastQx, lastQy, lastDepth, 0, cut.bit, face);
        lastDepth = TykMath::roundHalfAway(z * 16) + TykMath::roundHalfAway(lift.lift * 16);
        lastQx = qx;
        lastQy = qy;
        lastX = x;
        lastY = y;
        lastZ = z + lift.lift;
        lastSupport = lift.support;
    }
    // The loop cuts a cell on leaving it, so the final one has to be cut here.
    if (cut.preview)
        board.routScaled(lastQx, lastQy, lastDepth, 0, cut.bit, face);
    if (script) {
        script->vectorOptimal(board.rotary ? board.faceWidthUnits(0) - lastX : lastX, lastY, lastZ, lastSupport);
        script->vectorEnd();
    }
}

// The filter has to match the one in nonRasterAndPockets: paths and walks are prepared for this
// list, and that loop renders the carvings.
std::vector<Carving*> outlines(Board& board, Board::Face face)
{
    std::vector<Carving*> out;
    CarvingNodeIterator it(board.rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* c = static_cast<Carving*>(node);
        if (!c->hidden && !c->region && !rasterPattern(c))
            out.push_back(c);
    }
    return out;
}

std::shared_ptr<Carving::RoutPathsAhead> startRoutPaths(Board& board, Board::Face face)
{
    if (!board.boardScript())
        return nullptr;
    // The 32 is the same figure startWalkAhead and a compiling nonRasterAndPockets pass to
    // prepareRoutPaths.
    return Carving::startRoutPaths(outlines(board, face), 32);
}

std::unique_ptr<CarvingWalkAhead> startWalkAhead(Board& board, Board::Face face,
                                                 Carving::RoutPathsAhead* paths)
{
    // Waiting for the paths here would hold up the reliefs' cuts; their
    // walk then starts in its own phase, as always (tests that take every
    // walk from the helpers wait, so that the early start is always taken).
    // No paths to build ahead: the outlines' update has built them already.
    if (!board.boardScript() || (!CarvingWalkAhead::awaitHelpers && !Carving::routPathsBuilt(paths)))
        return nullptr;
    const std::vector<Carving*> walked = outlines(board, face);
    Carving::prepareRoutPaths(walked, 32, paths);
    return CarvingWalkAhead::start(walked, 1);
}

void nonRasterAndPockets(Board& board, Board::Face face, Carving::RoutPathsAhead* paths,
                         std::unique_ptr<CarvingWalkAhead> ahead)
{
    BoardScript* script = board.boardScript();
    CarvingNodeIterator it(board.rootList(face), CarvingNodeIterator::CarvingsOnly);
    // Held until the carvings have rendered.
    {
        // The outlines' raster paths (a compile's are fine and slow to build,
        // and the render after a compile builds the preview's again) are
        // built ahead on a few threads, a compile's from the start of its
        // face; each outline's turn finds its own. A compile then walks them
        // ahead too, as far as it can.
        const std::vector<Carving*> walked = outlines(board, face);
        Carving::prepareRoutPaths(walked, script ? 32 : 1, paths);
        // Starts the walk here when none was handed in, as happens when startWalkAhead found the
        // paths unfinished and returned null.
        if (script && !ahead)
            ahead = CarvingWalkAhead::start(walked);
    }
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* c = static_cast<Carving*>(node);
        if (c->hidden || c->region || rasterPattern(c))
            continue;
        c->render();
        CarvingPocketData* P = c->pocketData;
        if (!P)
            continue;
        // The preview walks the paths the compile cuts: at whole units a
        // depth such as 0.25 in on a board of 127 units an inch (31.75
        // units) would show half a unit too deep.
        const int step = 32;
        PathCut cut;
        cut.bit = P->cutBit();
        cut.depth = P->cutDepth();
        cut.pocket = true;
        const bool ccw = P->trailingCut;
        const bool reserve = P->cleaningPass;
        // The roughing pass exists in a compile alone and is not drawn: the final pass below cuts
        // the preview, so the face shows the finished pocket.
        if (script && board.isTarvishFamily() && reserve) {
            qDebug("cutting roughing pass for pocket with clean reserve. ccw = %d", ccw ? 1 : 0);
            PathCut rough = cut;
            rough.flags = 0x1000;
            rough.preview = false;
            const PathList paths = P->regionPath(32, ccw, true);
            for (int i = 0; i < paths.count(); ++i)
                if (paths.at(i))
                    walkPath(board, face, *paths.at(i), rough, nullptr);
            P->roughingDone = true;
        }
        // Outside this family the final pass never runs ccw. Within it a trailing cut runs ccw,
        // unless a cleaning pass is set: then roughing has taken the ccw direction and the final
        // pass gets false.
        const bool finalCcw = (board.isTarvishFamily() && ccw) ? !reserve : false;
        if (script) {
            qDebug("cutting final pass for pocket. ccw = %d", finalCcw ? 1 : 0);
            cut.flags = reserve ? 0x2000 : 0;
        }
        const PathList paths = P->regionPath(step, finalCcw, false);
        for (int i = 0; i < paths.count(); ++i)
            if (paths.at(i))
                walkPath(board, face, *paths.at(i), cut, nullptr);
    }
    // Sent once per call, after the last outline and pocket and, in run's order, before the
    // cut-outs and vector groups.
    if (script)
        script->vectorWalkDone();
}

// A second trip over the same tree rather than part of the first, so that in run the face's
// outlines and pockets are done before the first cut-out is made.
void cutOuts(Board& board, Board::Face face)
{
    CarvingNodeIterator it(board.rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* c = static_cast<Carving*>(node);
        if (!c->hidden && c->cutOut)
            c->renderCutOut();
    }
}

namespace {

// The laser raster of a vector group in a compile: the group's cut cells at
// the laser depth, emitted over its bounds with the face put back after.
void laserRegionRaster(Board& board, Board::Face face, CarvingVectorGroupData* V, Bit* bp)
{
    const TykMath::Rect2d box = V->bounds();
    const int W = board.faceWidthUnits(face), H = board.faceHeightUnits(face);
    // Infinite or NaN bounds can't be converted to int, so they end the call here. Finite ones are
    // widened to whole units and clamped while still double, which keeps the casts in range.
    if (!std::isfinite(box.x1) || !std::isfinite(box.y1) || !std::isfinite(box.x2) || !std::isfinite(box.y2))
        return;
    const double w = W, h = H;
    const int x0 = static_cast<int>(std::clamp(std::floor(box.x1), 0.0, w));
    const int y0 = static_cast<int>(std::clamp(std::floor(box.y1), 0.0, h));
    const int x1 = static_cast<int>(std::clamp(std::ceil(box.x2), 0.0, w));
    const int y1 = static_cast<int>(std::clamp(std::ceil(box.y2), 0.0, h));
    // carveRaster gets x1 - x0 - 1 and y1 - y0 - 1 below, so at least 2 units are needed each way
    // for a size of 1 or more.
    if (x1 - x0 < 2 || y1 - y0 < 2)
        return;
    FaceGrid& g = board.grids[face];
    if (g.isEmpty())
        return;
    const int s = board.resolutionShift;
    // Start rounds down and end rounds up, so that partly covered cells are included: at shift 2,
    // units 5 to 10 become cells 1 and 2, with c1 = 3 exclusive.
    const int c0 = x0 >> s, c1 = std::min(g.columns(), (x1 + (1 << s) - 1) >> s);
    const int r0 = y0 >> s, r1 = std::min(g.rows(), (y1 + (1 << s) - 1) >> s);
    const double u = board.unitsPerInch();
    // The bit's own maximum depth wins if it is set, otherwise the group's laser depth is used.
    // Inches become sixteenths: 0.1 in at 100 units an inch is 160.
    const float Ld = static_cast<float>(16 * u * (bp->maxDepth() > 0 ? bp->maxDepth() : V->laserDepth()));
    // Has to come before the loop below overwrites the cells.
    board.keepSnapshotOf(face, x0, y0, x1, y1);
    std::vector<float> saved;
    saved.reserve(static_cast<size_t>(c1 - c0) * (r1 - r0));
    for (int i = r0; i < r1; ++i)
        for (int j = c0; j < c1; ++j) {
            float& z = g.z[static_cast<qsizetype>(i) * g.columns() + j];
            saved.push_back(z);
            // A cell is judged by its first unit alone. Cells off the image become 0, so the
            // relief is left out of what is emitted.
            z = V->isOnPixel(j << s, i << s) ? Ld : 0.0f;
        }
    board.emitUpscaleBegin(face, x0, y0, x1, y1);
    board.boardScript()->carveRaster(&board, face, x0, y0, x1 - x0 - 1, y1 - y0 - 1, bp, 0, false, 0, nullptr,
                                     nullptr);
    board.emitUpscaleEnd(face);
    size_t n = 0;
    for (int i = r0; i < r1; ++i)
        for (int j = c0; j < c1; ++j)
            g.z[static_cast<qsizetype>(i) * g.columns() + j] = saved[n++];
}

// The dither of the group's first direct child that is a carving.
int firstChildDither(const CarvingVectorGroup* g)
{
    // Nested groups are passed over, not searched; without a direct carving the dither is 0.
    for (const CarvingNode* child : g->children)
        if (child->type == CarvingNode::CarvingNodeType)
            return static_cast<const Carving*>(child)->dither;
    return 0;
}

} // namespace

void vectorGroups(Board& board, Board::Face face, bool analysis)
{
    BoardScript* script = board.boardScript();
    const bool older = olderLine(board);
    CarvingNodeIterator it(board.rootList(face), CarvingNodeIterator::All);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* g = dynamic_cast<CarvingVectorGroup*>(node);
        if (!g || !g->vectorGroupData)
            continue;
        CarvingVectorGroupData* V = g->vectorGroupData;
        // Cleared for hidden groups as well, so a warning from an earlier walk doesn't linger;
        // walkPath sets it again where a point goes too deep.
        g->tooDeep = false;
        board.applyLaserSettingsTo(g);
        // Refreshed before V->hidden and the regions are read, so that these come from current
        // data.
        if (g->dataStale) {
            V->refresh(g);
            g->dataStale = false;
        }
        if (V->hidden)
            continue;
        QList<unsigned short> regions = V->cutRegions();
        // Sorting makes the order of cuts independent of the order in which cutRegions lists them.
        std::sort(regions.begin(), regions.end());
        // Fresh for each group, so no support is carried over from another one. A group that
        // doesn't conform passes null, and walkPath then leaves its points unlifted.
        ConformState state;
        state.group = g;
        ConformState* conform = g->conform ? &state : nullptr;

        Bit* B = V->boundaryBit;
        // A laser boundary is walked in a compile but not drawn in the preview.
        if (B && V->boundaryEnabled && (script || !isLaser(B))) {
            // The region flags sit from bit 11 up, which leaves bit 0 free to say that a path is
            // closed: flags of 3 on a closed path give 6144 | 1 = 6145.
            const unsigned short base = static_cast<unsigned short>(V->regionFlags() << 11);
            for (unsigned short region : regions) {
                const PathList paths = V->regionPaths(region, 32, older);
                for (int i = 0; i < paths.count(); ++i) {
                    const Path* p = paths.at(i);
                    if (!p || p->isEmpty())
                        continue;
                    PathCut cut;
                    cut.bit = B;
                    cut.flags = static_cast<unsigned short>(base | (p->isClosed() ? 1 : 0));
                    cut.depth = V->vectorDepth();
                    walkPath(board, face, *p, cut, conform);
                }
            }
        }

        Bit* Bp = V->pocketCutBit();
        if (!Bp)
            continue;
        if (!script && !analysis)
            qDebug("VG laser: group %s  pocketBit=%s type=%d  laserRaster=%d isLaser=%d face=%d  previewImg=%dx%d",
                   qPrintable(g->name), qPrintable(Bp->description.name), static_cast<int>(Bp->description.toolType),
                   V->laserRaster() ? 1 : 0, board.laser ? 1 : 0, static_cast<int>(face), board.laserOverlay.width(),
                   board.laserOverlay.height());
        // A laser region never reaches the pocket walk below. A compile emits it on whichever face
        // is walked, a preview paints it on Face0 alone, and an analysis does neither.
        if (V->laserRaster() && (board.laser || isLaser(Bp))) {
            if (!script && !analysis && face != Board::Face0)
                qDebug("VG laser:   NOT previewed -- pocketIsLaser=%d script=%d vectorizing=%d face=%d (needs "
                       "FrontFace)",
                       1, 0, 0, static_cast<int>(face));
            else if (script)
                laserRegionRaster(board, face, V, Bp);
            else if (!analysis)
                LaserPreview::paintLaserRegion(board, face, V, firstChildDither(g), false);
            continue;
        }
        for (unsigned short region : regions) {
            const PathList paths = V->pocketPaths(region, 32, older);
            for (int i = 0; i < paths.count(); ++i) {
                const Path* p = paths.at(i);
                if (!p || p->isEmpty())
                    continue;
                PathCut cut;
                cut.bit = Bp;
                cut.depth = V->pocketDepth();
                cut.pocket = true;
                walkPath(board, face, *p, cut, conform);
            }
        }
    }
}

Timing run(Board& board, Board::Face face, bool analysis, Carving::RoutPathsAhead* paths,
           std::unique_ptr<CarvingWalkAhead> ahead)
{
    Timing t;
    QElapsedTimer clock;
    clock.start();
    // The walk-ahead is moved into the first phase and released there, while `paths` stays with
    // the caller, who must keep it alive during the call. restart returns the time since the last
    // start, so the phases are timed without overlap.
    nonRasterAndPockets(board, face, paths, std::move(ahead));
    t.nonRasterMs = clock.restart();
    cutOuts(board, face);
    t.cutOutMs = clock.restart();
    vectorGroups(board, face, analysis);
    t.vectorGroupsMs = clock.restart();
    return t;
}

} // namespace FaceWalkVectors
