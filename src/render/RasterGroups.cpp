/*
 * Gathers the relief carvings of a face into rectangles and works one rectangle per call of
 * runGroup. A call takes at least one carving out of a list that holds any, so repeated calls
 * empty it. The group's part of the face grid is shaped in place and in order: lift, feather,
 * draft, feathering above the surface, tabs, then the bit, so a later step works on the z an
 * earlier one left. A preview applies the bit at once or hangs it on the context's task chain,
 * while a compile optimises in line and hands the group to RasterEmission. The context keeps
 * scratch flags and adds up times across groups.
 */
#include "render/RasterGroups.h"

#include "render/LaserDither.h"
#include "render/LaserPreview.h"

#include "render/LayerMerge.h"
#include "render/RasterEmission.h"
#include "render/RenderTasks.h"
#include "render/RotaryKeepOut.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "geometry/Rounding.h"
#include "patterns/Surface.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace RasterGroups {

namespace {

// The current cut wins over the default one; the result is null when the carving has neither, so
// callers test it.
const Cut* cutOf(const Carving* c)
{
    return c->currentCut ? c->currentCut : c->defaultCut;
}

Bit* cutBit(const Carving* c)
{
    const Cut* cut = cutOf(c);
    return cut ? cut->bit : nullptr;
}

bool surfaceSet(const Carving* c)
{
    return c->surface && c->surface->type != Surface::TypeNone;
}

// The feather lies outside the relief in these cases, and paddedRect then makes room for it. The
// flip passed to Board::feather in runGroup is the exact opposite of this result; change the two
// together, or the feather and its rectangle disagree.
bool feathersOutward(const Carving* c)
{
    return !c->region || (c->inverted && !surfaceSet(c)) || c->featherFlip;
}

// With rows, edges that merely meet count as touching: columns 0..10 and 10..20 do. Without rows
// the test is strict, so those two stay apart, but carvings that share columns touch however far
// apart their rows are.
bool touches(const Rect& a, const Rect& b, bool rowsToo)
{
    if (rowsToo)
        return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
    return a.x0 < b.x1 && b.x0 < a.x1;
}

// A rectangle wholly off the face comes out with its end at or before its start, which Rect::empty
// reports.
void clampToFace(Rect& r, const Board& board, int face)
{
    r.x0 = std::max(0, r.x0);
    r.y0 = std::max(0, r.y0);
    r.x1 = std::min(r.x1, board.faceWidthUnits(face));
    r.y1 = std::min(r.y1, board.faceHeightUnits(face));
}

// Both flags are written only on a change; when obscured already has the wanted value,
// obscuredSeen keeps whatever it holds.
void setObscured(Carving* c, bool obscured)
{
    if (c->obscured != obscured) {
        c->obscured = obscured;
        c->obscuredSeen = obscured;
    }
}

// The z and owner pointers are borrowed from the grid. Width and endRow count board units while
// rowLength counts cells, with the shift leading from one to the other.
LayerTarget faceTarget(Board& board, int face)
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

// Lifts reliefs standing above the surface into the board and marks the
// members that own no cell of the rectangle; the group's feather depth.
int liftAndMark(Context& ctx, Group& group)
{
    Board& board = *ctx.board;
    FaceGrid& g = board.grids[ctx.face];
    std::fill(ctx.ownerSeen.begin(), ctx.ownerSeen.end(), 0);
    // hi starts at 0, so a negative z can never raise it and must end up in lo.
    float hi = 0;
    float lo = FLT_MAX;
    if (!g.isEmpty()) {
        const int s = board.resolutionShift;
        const int c0 = std::max(0, group.rect.x0 >> s);
        // The end is rounded up so that a partly covered cell is included: with a shift of 2, x1 =
        // 9 gives (9 + 3) >> 2 = 3, columns 0 to 2.
        const int c1 = std::min(g.columns(), (group.rect.x1 + (1 << s) - 1) >> s);
        const int r0 = std::max(0, group.rect.y0 >> s);
        const int r1 = std::min(g.rows(), (group.rect.y1 + (1 << s) - 1) >> s);
        for (int i = r0; i < r1; ++i)
            for (int j = c0; j < c1; ++j) {
                const qsizetype k = static_cast<qsizetype>(i) * g.columns() + j;
                // The low 15 bits hold the owner id; 0 is a cell without owner, which is neither
                // measured nor lifted.
                const int owner = g.owner[k] & 0x7fff;
                if (!owner)
                    continue;
                if (static_cast<size_t>(owner) < ctx.ownerSeen.size())
                    ctx.ownerSeen[owner] = 1;
                const float z = g.z[k];
                if (z > hi)
                    hi = z;
                else
                    lo = std::min(lo, z);
            }
        if (lo < 0) {
            // Something stands above the surface: the span lo .. hi is
            // remapped onto 0 .. hi.
            const float span = hi - lo;
            // With lo = -100 and hi = 300 the span is 400: z = -100 becomes 0.5, z = 100 becomes
            // 150.5 and z = 300 becomes 300.5. The deepest cell thus stays about where it was
            // while the rest is compressed below the surface. Owned cells of carvings outside the
            // group are remapped as well.
            for (int i = r0; i < r1; ++i)
                for (int j = c0; j < c1; ++j) {
                    const qsizetype k = static_cast<qsizetype>(i) * g.columns() + j;
                    if (g.owner[k] & 0x7fff)
                        g.z[k] = ((g.z[k] - lo) * hi + span * 0.5f) / span;
                }
            // The members' depth maps get the same shift and scale as the cells, 300 / 400 = 0.75
            // in the example above, to stay in step with the grid.
            const float scale = hi != lo ? hi / span : 1.0f;
            for (Carving* c : group.members)
                if (c->depthMapValid) {
                    c->depthMapOffset = (c->depthMapOffset - lo) * scale;
                    c->depthMapSlope *= scale;
                }
        }
    }
    // A member with id 0, or with no owned cell left in the rectangle, counts as obscured; on an
    // empty grid that is the whole group.
    for (Carving* c : group.members) {
        const int id = c->renderId & 0x7fff;
        const bool seen = id > 0 && static_cast<size_t>(id) < ctx.ownerSeen.size() && ctx.ownerSeen[id];
        setObscured(c, !seen);
    }
    return static_cast<qint16>(static_cast<int>(hi));
}

void queueBit(Context& ctx, const Group& group, Board::BitMode mode)
{
    // The new task receives the chain's current end and then becomes the end itself, so the order
    // of the calls is the order in the chain.
    auto* task = new ApplyBitTask(*ctx.chain, ctx.board, ctx.face, group.rect.x0, group.rect.y0, group.rect.x1,
                                  group.rect.y1, group.bit, mode);
    task->submit();
    *ctx.chain = task;
}

} // namespace

// For an outward feather of 20, a half-width of 8 and no compile margin, the rectangle grows by 28
// on each side. A carving with neither region nor feather gets no room for the bit. The result is
// not clamped to the face.
Rect paddedRect(const Context& ctx, const Carving* c)
{
    const int f = feathersOutward(c) ? c->feather : 0;
    const int b = (!c->region && c->feather == 0) ? 0 : ctx.halfWidth;
    const int margin = f + ctx.margin + b;
    return {c->renderX - margin, c->renderY - margin, c->renderX + c->renderWidth + margin,
            c->renderY + c->renderHeight + margin};
}

// The seed is the first carving of the list and stays the first member. Carvings that do not join
// keep their order for a later call.
Group gather(const Context& ctx, QList<Carving*>& reliefs)
{
    Group group;
    if (reliefs.isEmpty())
        return group;
    const Board& board = *ctx.board;
    Carving* seed = reliefs.takeFirst();
    group.members.append(seed);
    group.rect = paddedRect(ctx, seed);
    clampToFace(group.rect, board, ctx.face);
    const Rect seedRect = group.rect;
    const Cut* seedCut = cutOf(seed);
    group.fullDepth = seedCut && seedCut->fullDepth;
    group.optimisation = seed->optLevel;
    group.laser = seed->usesLaserBit();
    const int seedDither = seed->dither;
    Bit* seedBit = cutBit(seed);
    // A sixteenth of an inch, the play allowed between the left and right edges of laser carvings.
    const int tolerance = TykMath::roundHalfAway(board.unitsPerInch() / 16.0);
    const bool rowsToo = board.isTarvishFamily();
    qsizetype i = 0;
    while (i < reliefs.size()) {
        Carving* c = reliefs[i];
        const Rect p = paddedRect(ctx, c);
        bool joins = false;
        if (!group.laser) {
            joins = !c->usesLaserBit() && touches(group.rect, p, rowsToo);
        } else {
            // Columns are compared with the seed's rectangle and not the grown one, so small
            // offsets cannot add up from member to member. Rows are not compared. A carving
            // without a cut passes the bit test.
            joins = c->usesLaserBit() && std::abs(p.x0 - seedRect.x0) <= tolerance &&
                    std::abs(p.x1 - seedRect.x1) <= tolerance && c->dither == seedDither &&
                    (!seedBit || !cutOf(c) || cutBit(c) == seedBit);
        }
        if (!joins) {
            ++i;
            continue;
        }
        // Removal moves the next candidate to index i, so the index is not advanced after a join.
        reliefs.removeAt(i);
        group.members.append(c);
        const Cut* cut = cutOf(c);
        if (cut && cut->fullDepth)
            group.fullDepth = true;
        group.optimisation = std::max(group.optimisation, c->optLevel);
        const Rect before = group.rect;
        group.rect.x0 = std::min(group.rect.x0, p.x0);
        group.rect.y0 = std::min(group.rect.y0, p.y0);
        group.rect.x1 = std::max(group.rect.x1, p.x1);
        group.rect.y1 = std::max(group.rect.y1, p.y1);
        // Restarting cannot loop forever, since each restart follows a removal from the list.
        if (group.rect.x0 != before.x0 || group.rect.y0 != before.y0 || group.rect.x1 != before.x1 ||
            group.rect.y1 != before.y1)
            i = 0; // the grown rectangle may now touch a carving passed over
    }
    return group;
}

Group runGroup(Context& ctx, QList<Carving*>& reliefs)
{
    Board& board = *ctx.board;
    const bool compiling = board.boardScript() != nullptr;
    Group group = gather(ctx, reliefs);
    if (group.members.isEmpty())
        return group;

    // Bounds: the face, the carve band, a rotary board's keep-outs.
    Rect& r = group.rect;
    // gather clamps only the seed, so a member that joined later may have pushed the rectangle
    // past the face again.
    clampToFace(r, board, ctx.face);
    int bandLo = 0, bandHi = 0;
    if (board.carveBandRenderY(bandLo, bandHi)) {
        r.y0 = std::max(r.y0, bandLo);
        r.y1 = std::min(r.y1, bandHi);
    }
    if (board.rotary) {
        const double u = board.unitsPerInch();
        const int lo = static_cast<int>(RotaryKeepOut::HeadRegion * u);
        const int hi = board.faceHeightUnits(ctx.face) - static_cast<int>(u * RotaryKeepOut::TailRegion);
        // When the two keep-outs leave no rows, hi falls below lo; the max keeps the clamp's
        // bounds in order, and both rows collapse to lo, which makes the rectangle empty.
        r.y0 = std::clamp(r.y0, lo, std::max(lo, hi));
        r.y1 = std::clamp(r.y1, lo, std::max(lo, hi));
    }

    if (!r.empty()) {
        // The group's bit.
        group.bit = ctx.patternBit;
        // gather lets carvings without a cut into a laser group, so a common bit is checked here
        // over all members; otherwise the pattern bit stays.
        if (group.laser) {
            Bit* first = cutOf(group.members.first()) ? cutBit(group.members.first()) : nullptr;
            bool shared = first != nullptr;
            for (const Carving* c : group.members)
                if (!cutOf(c) || cutBit(c) != first)
                    shared = false;
            if (shared)
                group.bit = first;
        }

        // A laser group in a preview leaves the grid unlifted, so its members are shown as visible
        // without looking at the owners.
        if (!group.laser || compiling) {
            group.featherDepth = liftAndMark(ctx, group);
        } else {
            for (Carving* c : group.members)
                setObscured(c, false);
            group.featherDepth = 0;
        }

        QElapsedTimer t;
        if (!ctx.analysis && !group.laser) {
            t.start();
            for (Carving* c : group.members) {
                if (!c->feather)
                    continue;
                const bool flip = (!c->region || (c->inverted && !surfaceSet(c))) ? false : !c->featherFlip;
                board.feather(c, c->feather, group.featherDepth, flip);
            }
            ctx.featherMs += t.elapsed();
        }
        // Unlike feathering, the draft also runs for laser groups.
        if (!ctx.analysis) {
            t.start();
            for (Carving* c : group.members)
                if (c->draft)
                    board.doDraft(c, c->draft);
            ctx.draftMs += t.elapsed();
        }

        RasterEmission::Group emission;
        emission.face = ctx.face;
        emission.x0 = r.x0;
        emission.y0 = r.y0;
        emission.x1 = r.x1;
        emission.y1 = r.y1;
        emission.bit = group.bit;
        emission.fullDepth = group.fullDepth;
        emission.laser = group.laser;
        emission.analysis = ctx.analysis;
        emission.margin = ctx.margin;
        emission.members = group.members;
        emission.millingZ = group.laser ? ctx.millingZ : nullptr;

        int surfaceZ = 0;
        // This needs the lifted, feathered and drafted relief. The surface z it returns goes on to
        // both the bit optimisation and the emission.
        if (compiling && !group.laser && !ctx.analysis) {
            t.start();
            surfaceZ = RasterEmission::featherAbove(board, emission);
            ctx.featherAboveMs += t.elapsed();
        }

        // The placed tabs over the group.
        QList<CarvingNode*> tabs;
        for (Carving* tab : ctx.tabs) {
            // A tab that only meets the rectangle's edge counts too. It can raise the group's
            // optimisation but does not grow the rectangle.
            if (r.x0 <= tab->renderX + tab->renderWidth && tab->renderX <= r.x1 &&
                r.y0 <= tab->renderY + tab->renderHeight && tab->renderY <= r.y1) {
                tabs.append(tab);
                group.optimisation = std::max(group.optimisation, tab->optLevel);
            }
        }
        // Tabs are merged after the shaping steps, which therefore leave them alone, and before
        // the bit, which has to respect them.
        if (!group.laser && !tabs.isEmpty() && !board.grids[ctx.face].isEmpty()) {
            LayerTarget target = faceTarget(board, ctx.face);
            target.useSource = true;
            LayerMerge::renderLayer(tabs, target, LayerMerge::AllNodes);
        }

        // Members with bits of their own want the optimisation; in a compile
        // they are cut from a copy of the relief as it stands now.
        bool wanted = false;
        for (const Carving* c : group.members) {
            Bit* b = cutBit(c);
            if (b && b != ctx.patternBit)
                wanted = true;
        }
        // The copy is taken after the tabs and before applyBit alters the grid. emission.keptZ
        // points into this vector, so it has to outlive emitGroup.
        std::vector<float> kept;
        if (wanted && compiling && !group.laser && !ctx.analysis && !board.trajectoryBoard) {
            const FaceGrid& g = board.grids[ctx.face];
            kept.assign(g.z.get(), g.z.get() + static_cast<size_t>(g.columns()) * g.rows());
            emission.keptZ = kept.data();
        }
        // Folded in only now, because optimisation alone must not cause the copy above.
        if (!wanted)
            wanted = group.optimisation != 0;

        // A compile only optimises here. The other branches also apply the bit, after the
        // optimisation when there is one; without a chain nothing is applied.
        if (!group.laser && !ctx.analysis && !board.trajectoryBoard) {
            if (compiling) {
                if (wanted) {
                    t.start();
                    board.applyBit(ctx.face, r.x0, r.y0, r.x1, r.y1, group.bit, Board::BitOptimize, nullptr,
                                   surfaceZ);
                    ctx.applyBitMs += t.elapsed();
                }
            } else if (board.editorBoard || board.envelopeBoard) {
                // These boards render entirely on the caller's thread.
                t.start();
                if (wanted)
                    board.applyBit(ctx.face, r.x0, r.y0, r.x1, r.y1, group.bit, Board::BitOptimize, nullptr, 0);
                board.applyBit(ctx.face, r.x0, r.y0, r.x1, r.y1, group.bit, Board::BitApply, nullptr, 0);
                ctx.applyBitMs += t.elapsed();
            } else if (ctx.chain && *ctx.chain) {
                if (wanted)
                    queueBit(ctx, group, Board::BitOptimize);
                queueBit(ctx, group, Board::BitApply);
            }
        }
        // A laser group is painted into the front face's overlay outside a
        // compile, and dithered into dots everywhere else.
        if (group.laser && !ctx.analysis) {
            board.laserFlatTone = false;
            // gather admits only laser carvings with the seed's dither, so the first member speaks
            // for the group. With DitherRaster no dots are made here.
            const int dither = group.members.first()->dither;
            if (ctx.face == Board::Face0 && !compiling)
                LaserPreview::buildLaserPreview(board, ctx.face, r.x0, r.y0, r.x1, r.y1, group.members, dither,
                                                false);
            else if (dither != DitherRaster)
                LaserDither::ditherGroup(board, ctx.face, r.x0, r.y0, r.x1, r.y1, group.members, group.bit,
                                         group.featherDepth);
        }

        // An analysis compile reaches the emission too, with its flag set in the group.
        if (compiling) {
            RasterEmission::Timing timing;
            RasterEmission::emitGroup(board, emission, surfaceZ, &timing);
            ctx.splitNs += timing.splitNs;
            ctx.emitNs += timing.emitNs;
            ctx.roughNs += timing.roughNs;
        }
    } else {
        group.skipped = true;
    }

    // Done for skipped groups as well, as their members have already left the list.
    for (Carving* c : group.members)
        c->renderPattern = Pattern();
    return group;
}

} // namespace RasterGroups
