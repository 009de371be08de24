// Vector group regions: mask, levels, tool modes, paths, settings.
#include "compiler/VectorGroupData.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "compiler/InsetPointPath.h"
#include "compiler/PocketGeometry.h"
#include "compiler/PocketRegionPointPath.h"
#include "curves/VectorGroupPointPath.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "paths/ClipperUtils.h"
#include "paths/SmPath.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using TykMath::Point2d;

// The constructor looks up the starting boundary bit by this name, so it has to match a name
// BitManager knows.
const char* const VectorGroupData::DefaultBoundaryBitName = "90 Degree V";

namespace {

// Decides which path class follows an outline: VectorGroupPointPath for these bits, InsetPointPath
// for others. A null bit gives false.
bool isVBit(const Bit* bit)
{
    return bit && (bit->description.toolType == Bit::VBit || bit->description.toolType == Bit::Engraving);
}

CarvingVectorGroupData* makeData()
{
    return new VectorGroupData;
}

CarvingVectorGroupData* loadData(Fio* fio, CarvingBoard* board)
{
    return VectorGroupData::load(fio, board);
}

// The carving's outline sampled every 0.3 units: its smooth path when it is
// current, else one made from its outline.
QList<Point2d> sampledOutline(Carving* carving)
{
    // Keeps a freshly made path alive until the end of the function; smooth only points at it or
    // at the carving's own.
    std::unique_ptr<SmPath> own;
    const SmPath* smooth = carving->smPath;
    if (!smooth || carving->smPathStale) {
        own = std::make_unique<SmPath>(*carving, false);
        smooth = own.get();
    }
    // Sampling is done on a copy, since smooth may point at the path the carving still holds. If
    // it fails the list stays empty, and genMask then gives the carving no outline id.
    SmPath sampled(*smooth);
    QList<Point2d> points;
    if (!sampled.evaluate(0.3))
        return points;
    for (long i = 0; i < sampled.sampleCount(); ++i) {
        double x = 0, y = 0;
        sampled.getPoint(i, x, y);
        points.append(Point2d(x, y));
    }
    return points;
}

// The glyph outlines of a text carving (a relief, or a decorated outline,
// whose pattern carries a text); empty for other carvings.
std::vector<std::unique_ptr<SmPath>> glyphOutlines(Carving* c)
{
    std::vector<std::unique_ptr<SmPath>> out;
    const bool textKind = c->carvingType() == Carving::PatternCarving ||
                          (c->carvingType() == Carving::VectorOutline && c->decorated);
    if (!textKind || !c->pattern.body || !c->pattern.body->text)
        return out;
    // textOutlinePaths fills a list of raw pointers; each goes straight into a unique_ptr, so the
    // caller's vector frees them.
    QList<SmPath*> paths;
    c->textOutlinePaths(paths);
    for (SmPath* p : std::as_const(paths))
        out.emplace_back(p);
    return out;
}

// The glyph outlines traced into cells and united under the non-zero rule,
// so that overlapping letters give one outline: each as its cell walk.
QList<QList<Point2d>> tracedGlyphs(const std::vector<std::unique_ptr<SmPath>>& glyphs)
{
    QList<Path*> traced;
    for (const auto& glyph : glyphs) {
        auto* path = new Path(1);
        if (glyph->evaluate(0.3)) {
            for (long i = 0; i < glyph->sampleCount(); ++i) {
                double x = 0, y = 0;
                glyph->getPoint(i, x, y);
                path->put(x, y, 0);
            }
        }
        path->end();
        traced.append(path);
    }
    // The cleaned paths are separate objects, so the traced ones can go at once; the loop below
    // deletes each cleaned path after reading it.
    const QList<Path*> cleaned = ClipperUtils::pathClean(traced, false);
    qDeleteAll(traced);
    QList<QList<Point2d>> walks;
    for (Path* path : cleaned) {
        if (!path->isEmpty()) {
            // A path stores a start cell and step codes, which the iterator's table turns into
            // moves. The position is summed in path units and divided by the scale only when a
            // point is stored, so no rounding builds up along the walk.
            const PathIterator it(path, PathIterator::Plain);
            const double r = path->scale();
            double x = path->startX(), y = path->startY();
            QList<Point2d> points{Point2d(x / r, y / r)};
            for (int s = 0; s < path->stepCount(); ++s) {
                const PathIterator::Delta& d = it.table[Path::stepCode(path->step(s))];
                x += d.dx;
                y += d.dy;
                points.append(Point2d(x / r, y / r));
            }
            // Fewer than three points enclose nothing.
            if (points.size() > 2)
                walks.append(points);
        }
        delete path;
    }
    return walks;
}

} // namespace

// ---- RegionInfo ----

RegionInfo::RegionInfo(const RegionInfo& other)
    : type(other.type), level(other.level), state(other.state),
      regionPath(other.regionPath ? other.regionPath->clone() : nullptr),
      pocketPath(other.pocketPath ? other.pocketPath->clone() : nullptr), boundaryPts(other.boundaryPts),
      children(other.children)
{
}

// The clones are made before anything here is released, so a failure while copying leaves this
// region as it was. The move has to reach a separate move assignment, or this line would call the
// operator itself.
RegionInfo& RegionInfo::operator=(const RegionInfo& other)
{
    if (this != &other) {
        RegionInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// A region without a path gives an empty list, so callers need no check of their own.
PathList RegionInfo::regionPaths(int scale, double unitsPerInch, bool multiPass) const
{
    return regionPath ? regionPath->getPaths(scale, unitsPerInch, multiPass, false, false) : PathList();
}

PathList RegionInfo::pocketPaths(int scale, double unitsPerInch, bool multiPass) const
{
    return pocketPath ? pocketPath->getPaths(scale, unitsPerInch, multiPass, false, false) : PathList();
}

// ---- VectorGroupData ----

VectorGroupData::VectorGroupData()
{
    boundaryBit = BitManager::getInstance()->getBit(QString::fromUtf8(DefaultBoundaryBitName));
}

VectorGroupData::VectorGroupData(const VectorGroupData& other) : CarvingVectorGroupData(other)
{
    copyFrom(other);
}

VectorGroupData& VectorGroupData::operator=(const VectorGroupData& other)
{
    if (this != &other) {
        CarvingVectorGroupData::operator=(other);
        copyFrom(other);
    }
    return *this;
}

// Shared by the copy constructor and the assignment. A field of this class is carried over only if
// it is listed here. The group and the nodes used as keys in nodeRegions are copied as pointers,
// so the copy refers to the same nodes as the original.
void VectorGroupData::copyFrom(const VectorGroupData& other)
{
    groupBounds = other.groupBounds;
    maskIndexer = other.maskIndexer;
    changed = other.changed;
    mask = other.mask;
    maskWidth = other.maskWidth;
    maskHeight = other.maskHeight;
    pocketBit = other.pocketBit;
    maxDepth = other.maxDepth;
    pocketMaxPassDepth = other.pocketMaxPassDepth;
    stepOverPercent = other.stepOverPercent;
    laser = other.laser;
    nodeRegions = other.nodeRegions;
    // The paths are copied now, not when either side first writes: a path
    // reached through a const entry could otherwise change both.
    regions = other.regions;
    regions.detach();
    group = other.group;
    resolution = other.resolution;
    toolMode = other.toolMode;
}

VectorGroupData::~VectorGroupData() = default;

// Registers the two functions through which the base class creates and loads this type without
// knowing it.
void VectorGroupData::install()
{
    CarvingVectorGroupData::setMaker(&makeData);
    CarvingVectorGroupData::setLoader(&loadData);
}

// Without a group or a board the earlier resolution is kept. It is the units per inch handed to
// the paths later.
void VectorGroupData::takeBoard(CarvingVectorGroup* g)
{
    group = g;
    if (g && g->board())
        resolution = g->board()->unitsPerInch();
}

// Attaches the group without rebuilding the mask or the regions.
void VectorGroupData::bind(CarvingVectorGroup* g)
{
    takeBoard(g);
}

// Forms a group from loose nodes. They move in first because the bounds and the mask are taken
// from the group's children. Returns false when any node is a problem: refused, open, overlapping
// another, or left without an id.
bool VectorGroupData::init(CarvingVectorGroup* g, const QList<CarvingNode*>& nodes)
{
    takeBoard(g);
    QList<CarvingNode*> refused;
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        CarvingNode* node = nodes[i];
        node->setSelected(false, true);
        // A node that cannot join gives the grouping up, as an open outline does.
        if (!node->moveTo(g, nullptr))
            refused.append(node);
    }
    rebuild = true;
    groupBounds = computeBounds();
    genMask();
    // The refused nodes are added only now, because genMask clears problemNodes when it starts.
    for (CarvingNode* node : std::as_const(refused))
        if (!problemNodes.contains(node))
            problemNodes.append(node);
    return problemNodes.isEmpty();
}

// Rebuilds a group that already has its nodes and carries the user's choices over to the new
// regions. genMask hands out new ids, so choices are matched through each node's list of outlines,
// then by id, and the tool mode settles what is left. The paths are made last, once type and state
// are final.
void VectorGroupData::init(CarvingVectorGroup* g)
{
    takeBoard(g);
    if (g)
        for (CarvingNode* node : std::as_const(g->children))
            if (auto* c = dynamic_cast<Carving*>(node); c && c->carvingType() == Carving::PathCarving)
                c->updateCarving(0);

    // genMask clears both maps, so the old choices have to be held here first.
    const QMap<unsigned short, RegionInfo> oldRegions = regions;
    const QMap<CarvingNode*, QList<unsigned short>> oldNodeRegions = nodeRegions;
    rebuild = true;
    groupBounds = computeBounds();
    genMask();

    QSet<unsigned short> handled;
    // Only type and state are carried over; the old paths belong to the old outlines and are not
    // reused. Marking the id keeps the later passes from overwriting the choice.
    const auto copyChoice = [&](unsigned short to, const RegionInfo& from) {
        RegionInfo& r = regions[to];
        r.type = from.type;
        r.state = from.state;
        handled.insert(to);
    };
    // In Toggle mode applying the mode changes nothing, but the id still counts as handled, so a
    // new outline stays off as genMask left it.
    const auto byMode = [&](unsigned short id) {
        applyToolModeToRegion(id);
        handled.insert(id);
    };
    // A loaded group has no old outline ids: its stored choices are taken
    // by id below, which the unchanged outlines hand out again in order.
    if (!oldNodeRegions.isEmpty()) {
        for (auto it = nodeRegions.cbegin(); it != nodeRegions.cend(); ++it) {
            const QList<unsigned short>& now = it.value();
            const QList<unsigned short> before = oldNodeRegions.value(it.key());
            // With a different number of outlines, positions in the list no longer tell which is
            // which. If a text goes from 2 outlines to 3, Alternating and All decide all three
            // afresh, while Toggle keeps the first two choices by position and leaves the third
            // off.
            if (now.size() != before.size() && toolMode != Toggle) {
                for (unsigned short id : now)
                    byMode(id);
                continue;
            }
            const qsizetype common = std::min(now.size(), before.size());
            for (qsizetype i = 0; i < common; ++i)
                if (regions.contains(now[i]) && oldRegions.contains(before[i]))
                    copyChoice(now[i], oldRegions[before[i]]);
            for (unsigned short id : now)
                if (!handled.contains(id))
                    byMode(id);
        }
    }
    // After a rebuild this restores the entry under UNKNOWN, which belongs to no node. For a
    // loaded group it restores every choice whose id exists again.
    for (auto it = oldRegions.cbegin(); it != oldRegions.cend(); ++it)
        if (!handled.contains(it.key()) && regions.contains(it.key()))
            copyChoice(it.key(), it.value());
    for (auto it = regions.keyBegin(); it != regions.keyEnd(); ++it)
        if (!handled.contains(*it))
            byMode(*it);

    // Regions whose choice was copied have no path yet. The path is made before the entry is
    // looked up again, because making it can write to the regions too.
    for (unsigned short id : cutRegions()) {
        if (regions[id].type == RegionInfo::Pocket) {
            PointPath* path = pocketSingleRegion(id);
            regions[id].setPointPath(path);
        } else if (regions[id].type == RegionInfo::Centerline) {
            PointPath* path = centerlineSingleRegion(id);
            regions[id].setPointPath(path);
            if (!pocketBit)
                regions[id].setPocketPath(nullptr);
        }
    }
}

// Rebuilds only when marked stale; genMask clears the mark, so later calls return the stored box.
// Unlike init, a rebuild here carries no region choices over.
TykMath::Rect2d VectorGroupData::bounds()
{
    if (rebuild) {
        groupBounds = computeBounds();
        genMask();
    }
    return groupBounds;
}

// Unites the boxes of the group's carvings, widened by their glyph outlines. Without a group the
// default box is returned.
TykMath::Rect2d VectorGroupData::computeBounds() const
{
    TykMath::Rect2d box;
    if (!group)
        return box;
    bool first = true;
    Carving* last = nullptr;
    CarvingNodeIterator it(group->children, CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        auto* c = dynamic_cast<Carving*>(node);
        if (!c)
            continue;
        last = c;
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        TykMath::Rect2d r(x, y, w, h);
        // Glyphs may reach past the text's box (descenders, italics).
        for (const auto& glyph : glyphOutlines(c))
            if (glyph->evaluate(1.0))
                for (long i = 0; i < glyph->sampleCount(); ++i) {
                    double px = 0, py = 0;
                    glyph->getPoint(i, px, py);
                    r |= TykMath::Point2d(px, py);
                }
        // The first box replaces the default one; uniting with it would pull the default's own
        // corners into the result.
        if (first) {
            box = r;
            first = false;
        } else {
            box |= r;
        }
    }
    // The last carving met supplies the board and face to fall back on.
    return finiteOrFace(box, last ? last->board() : nullptr, last ? last->face() : 0);
}

// Keeps NaN and infinite sizes away from the mask arithmetic. A face of 800 by 600 gives a box
// from 0, 0 with width 799 and height 599; without a board the default box is returned.
TykMath::Rect2d VectorGroupData::finiteOrFace(const TykMath::Rect2d& box, const VertexBoard* board, int face)
{
    if (std::isfinite(box.x1) && std::isfinite(box.y1) && std::isfinite(box.width()) && std::isfinite(box.height()))
        return box;
    if (!board)
        return TykMath::Rect2d();
    return TykMath::Rect2d(0, 0, board->faceWidth(face) - 1, board->faceHeight(face) - 1);
}

// Turns a board position into a cell number, row by row, with a margin of two cells before the
// bounds. With x1 = 10, y1 = 0 and a mask 20 wide, the point (10, 1) is column 2, row 3, so cell
// 62. The result can lie outside the mask, even below zero, so callers check it before use.
int VectorGroupData::maskIndex(int x, int y) const
{
    const int col = x - int(groupBounds.x1) + 2;
    const int row = y - int(groupBounds.y1) + 2;
    // Worked out in 64 bits, so a far-off position cannot overflow; the clamp on return keeps the
    // sign, and a negative index stays negative.
    const long long index = col + (long long)maskWidth * row;
    if (index >= (long long)maskWidth * maskHeight)
        qDebug().noquote() << QString::asprintf("maskIndex oob at (%d, %d)", x, y);
    return int(std::clamp<long long>(index, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An index outside the mask reads as UNKNOWN, the same as a cell that belongs to no outline.
unsigned short VectorGroupData::getRegionId(int index) const
{
    return index >= 0 && size_t(index) < mask.size() ? mask[size_t(index)] : UNKNOWN;
}

void VectorGroupData::setRegionId(int index, unsigned short id)
{
    if (index >= 0 && size_t(index) < mask.size())
        mask[size_t(index)] = id;
}

// Stamps one outline into the mask under a new id and records who owns it. The owner is entered
// first, so that a later outline hitting one of these cells can name both nodes. A cell holds one
// id only: outlines that share a cell cannot be separated, so both nodes become problems and the
// earlier id stays.
void VectorGroupData::drawOutline(const QList<Point2d>& points, CarvingNode* carving, unsigned short id,
                                  QMap<unsigned short, CarvingNode*>& owners)
{
    owners[id] = carving;
    nodeRegions[carving].append(id);
    const auto problem = [this](CarvingNode* node) {
        if (!problemNodes.contains(node))
            problemNodes.append(node);
    };
    for (const Point2d& p : points) {
        const int index = maskIndex(int(p.x), int(p.y));
        if (index < 0 || size_t(index) >= mask.size())
            continue;
        unsigned short& cell = mask[size_t(index)];
        // Samples lie closer together than the cells, so an outline often lands on a cell it
        // already has.
        if (cell == UNKNOWN || cell == id) {
            cell = id;
        } else {
            problem(carving);
            problem(owners.value(cell));
        }
    }
    // The exact points are kept for making tool paths; the mask only serves to find and nest
    // regions.
    regions[id].boundaryPts = points;
}

// Builds the mask and the regions from the group's children. Everything is emptied and rebuild is
// cleared before the first possible return, so a refused group leaves no stale regions and
// bounds() does not try again on each call. Outlines are drawn first, then filled, nested and
// numbered.
void VectorGroupData::genMask()
{
    mask.clear();
    regions.clear();
    nodeRegions.clear();
    problemNodes.clear();
    maskWidth = maskHeight = 0;
    maskIndexer = Indexer(0, 0);
    rebuild = false;

    QList<Carving*> carvings;
    if (group)
        for (CarvingNode* node : std::as_const(group->children))
            if (auto* c = dynamic_cast<Carving*>(node); c && node->type == CarvingNode::CarvingNodeType)
                carvings.append(c);

    // Six extra cells leave room around the outlines on each side. Bounds from 1.5 to 8.2 give 9 -
    // 1 + 6 = 14 cells.
    const double w = std::ceil(groupBounds.x2) - std::floor(groupBounds.x1) + 6;
    const double h = std::ceil(groupBounds.y2) - std::floor(groupBounds.y1) + 6;
    // Written as a negation so that NaN is refused too. The product is taken in double, so it
    // cannot overflow before it is compared with the budget.
    if (!(w > 0 && h > 0) || w * h > double(CellBudget)) {
        qWarning().noquote() << QStringLiteral("vector group: %1 x %2 cells is more than a group may have (%3); "
                                               "its regions are not built")
                                    .arg(w)
                                    .arg(h)
                                    .arg(CellBudget);
        for (Carving* c : std::as_const(carvings))
            problemNodes.append(c);
        return;
    }
    maskWidth = int(w);
    maskHeight = int(h);
    maskIndexer = Indexer(maskWidth, maskHeight);
    mask.assign(size_t(maskWidth) * size_t(maskHeight), UNKNOWN);
    // This entry is the root of the nesting: labelRegions makes the outermost outlines its
    // children.
    regions[UNKNOWN] = RegionInfo();

    QMap<unsigned short, CarvingNode*> owners;
    // Wider than an id, so it can reach INVALID and be compared instead of wrapping round to ids
    // already used.
    unsigned int next = 1;
    for (Carving* c : std::as_const(carvings)) {
        // Ids are 16 bits with 0 and 65535 reserved: the rest cannot be told apart.
        if (next >= INVALID) {
            problemNodes.append(c);
            continue;
        }
        const std::vector<std::unique_ptr<SmPath>> glyphs = glyphOutlines(c);
        // Each traced outline of a text gets an id of its own, all under the same node, in the
        // order init relies on when it matches choices by position.
        if (!glyphs.empty()) {
            for (const QList<Point2d>& points : tracedGlyphs(glyphs)) {
                if (next >= INVALID) {
                    problemNodes.append(c);
                    break;
                }
                drawOutline(points, c, static_cast<unsigned short>(next), owners);
                ++next;
            }
            continue;
        }
        // An open outline is still drawn, so that its overlaps with others are reported in the
        // same pass.
        if (!c->closed && !c->autoClose)
            problemNodes.append(c);
        const QList<Point2d> points = sampledOutline(c);
        if (points.isEmpty())
            continue;
        drawOutline(points, c, static_cast<unsigned short>(next), owners);
        ++next;
    }
    // With a problem node the mask holds bare outlines only: no areas are filled and no levels
    // given.
    if (!problemNodes.isEmpty())
        return;
    labelRegions();
    numberLevels();
    // The root's children were needed only to start the numbering. Cleared, they are not taken as
    // holes by appendChildOutlines.
    regions[UNKNOWN].children.clear();
}

// Gives each enclosed area to one outline and works out which outline lies in which. The outside
// is first marked INVALID, so that UNKNOWN means enclosed from then on. Areas are then collected
// and claimed, parents are read off the mask, and only at the end are the areas written in and the
// outside set back to UNKNOWN.
void VectorGroupData::labelRegions()
{
    const int n = maskWidth * maskHeight;
    // Only the four sides count as neighbours, so a fill cannot slip between two outline cells
    // that touch at a corner.
    static constexpr Indexer::Neighbors sides[4] = {Indexer::Left, Indexer::Right, Indexer::Top, Indexer::Bottom};
    std::vector<int> stack;
    // The outside, from the corner cell.
    if (n > 0 && mask[0] == UNKNOWN) {
        mask[0] = INVALID;
        stack.push_back(0);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            for (Indexer::Neighbors d : sides) {
                const int j = maskIndexer.neighborOf(i, d);
                if (j >= 0 && mask[size_t(j)] == UNKNOWN) {
                    // Marked when pushed, not when popped, so no cell enters the stack twice.
                    mask[size_t(j)] = INVALID;
                    stack.push_back(j);
                }
            }
        }
    }

    // Each outline in the order a row-by-row scan meets it first.
    std::vector<int> rank(65536, -1);
    // In a row-by-row scan the first cell is the leftmost one in the outline's top row; the cell
    // to its left tells what the outline lies in.
    std::vector<int> firstCell(65536, -1);
    QList<unsigned short> order;
    for (int i = 0; i < n; ++i) {
        const unsigned short v = mask[size_t(i)];
        if (v != UNKNOWN && v != INVALID && rank[v] < 0) {
            rank[v] = int(order.size());
            firstCell[v] = i;
            order.append(v);
        }
    }

    // Every empty area enclosed by outlines goes, once, to the adjacent
    // outline met first: the one that would have flooded it first.
    std::vector<int> component(size_t(n), -1);
    std::vector<unsigned short> claimant;
    for (int seed = 0; seed < n; ++seed) {
        if (mask[size_t(seed)] != UNKNOWN || component[size_t(seed)] >= 0)
            continue;
        const int k = int(claimant.size());
        // The lowest rank among the outlines touching the area wins. With outline A (rank 0)
        // around outline B (rank 1), the ring between them touches both and goes to A, while the
        // inside of B touches only B and goes to B.
        unsigned short best = UNKNOWN;
        component[size_t(seed)] = k;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            for (Indexer::Neighbors d : sides) {
                const int j = maskIndexer.neighborOf(i, d);
                if (j < 0)
                    continue;
                const unsigned short v = mask[size_t(j)];
                if (v == UNKNOWN) {
                    if (component[size_t(j)] < 0) {
                        component[size_t(j)] = k;
                        stack.push_back(j);
                    }
                } else if (v != INVALID && (best == UNKNOWN || rank[v] < rank[best])) {
                    best = v;
                }
            }
        }
        claimant.push_back(best);
    }

    // An outline that claims no area gets no parent, so numberLevels does not reach it and its
    // level stays unset.
    std::vector<bool> claims(65536, false);
    for (unsigned short c : claimant)
        claims[c] = true;
    for (unsigned short cur : std::as_const(order)) {
        if (!claims[cur])
            continue;
        const int i = firstCell[cur];
        // UNKNOWN stands for the root and remains when the cell to the left is outside or there is
        // none. For B inside A, that cell lies in the ring claimed by A, so B becomes a child of
        // A.
        unsigned short prev = UNKNOWN;
        if (i > 0) {
            const unsigned short before = mask[size_t(i - 1)];
            if (before != UNKNOWN && before != INVALID) {
                prev = before;
            } else if (before == UNKNOWN && component[size_t(i - 1)] >= 0) {
                // An area is its claimant's only once that outline was met.
                const unsigned short owner = claimant[size_t(component[size_t(i - 1)])];
                if (owner != UNKNOWN && rank[owner] < rank[cur])
                    prev = owner;
            }
        }
        QList<unsigned short>& children = regions[prev].children;
        if (!children.contains(cur))
            children.append(cur);
    }
    // This has to come last: the parent search above tells outside from enclosed by INVALID and
    // UNKNOWN, and both marks disappear here. Outline cells keep their own id.
    for (int i = 0; i < n; ++i) {
        unsigned short& cell = mask[size_t(i)];
        if (cell == INVALID)
            cell = UNKNOWN;
        else if (cell == UNKNOWN && component[size_t(i)] >= 0)
            cell = claimant[size_t(component[size_t(i)])];
    }
}

// Numbers the nesting breadth first from the root: the root is level 1, the outermost outlines 2,
// outlines directly inside those 3. Alternating mode works on whether these numbers are odd or
// even.
void VectorGroupData::numberLevels()
{
    QList<unsigned short> current{UNKNOWN};
    for (int level = 1; !current.isEmpty(); ++level) {
        QList<unsigned short> next;
        for (unsigned short id : std::as_const(current)) {
            RegionInfo& r = regions[id];
            // A level of -1 means not yet numbered, so a region reached twice keeps its first
            // level and the walk ends.
            if (r.level != -1)
                continue;
            r.state = RegionInfo::Off;
            r.level = level;
            next += r.children;
        }
        current = next;
    }
}

// ---- Regions ----

RegionInfo::State VectorGroupData::state(unsigned short id) const
{
    // constFind leaves the map alone; the [] operator would add an entry for an id that was only
    // asked about.
    const auto it = regions.constFind(id);
    return it == regions.cend() ? RegionInfo::Off : it->state;
}

// Sets the flag alone and makes no path; turnOn and turnOff keep paths and state together. An id
// not yet present is added.
void VectorGroupData::setState(unsigned short id, RegionInfo::State s)
{
    regions[id].state = s;
}

RegionInfo::RegionType VectorGroupData::type(unsigned short id) const
{
    const auto it = regions.constFind(id);
    return it == regions.cend() ? RegionInfo::None : it->type;
}

void VectorGroupData::setType(unsigned short id, RegionInfo::RegionType t)
{
    regions[id].type = t;
}

QList<Point2d> VectorGroupData::boundaryPts(unsigned short id) const
{
    const auto it = regions.constFind(id);
    return it == regions.cend() ? QList<Point2d>() : it->boundaryPts;
}

// A new outline path replaces the pair: the region's pocket path is dropped with it, so
// setPocketPaths has to come afterwards.
void VectorGroupData::setRegionPaths(unsigned short id, PointPath* path)
{
    RegionInfo& r = regions[id];
    r.setPointPath(path);
    r.setPocketPath(nullptr);
}

void VectorGroupData::setPocketPaths(unsigned short id, PointPath* path)
{
    regions[id].setPocketPath(path);
}

PathList VectorGroupData::regionPaths(unsigned short id, int scale, bool multiPass) const
{
    const auto it = regions.constFind(id);
    return it == regions.cend() ? PathList() : it->regionPaths(scale, resolution, multiPass);
}

PathList VectorGroupData::pocketPaths(unsigned short id, int scale, bool multiPass) const
{
    const auto it = regions.constFind(id);
    return it == regions.cend() ? PathList() : it->pocketPaths(scale, resolution, multiPass);
}

// Ids come in ascending order, as the map keeps its keys sorted. The list is a copy, so callers
// can change regions while going through it.
QList<unsigned short> VectorGroupData::cutRegions() const
{
    QList<unsigned short> ids;
    for (auto it = regions.cbegin(); it != regions.cend(); ++it)
        if (it->state == RegionInfo::On)
            ids.append(it.key());
    return ids;
}

// How far the pocket stays from the outline: half of each live bit's width at full depth. With a
// straight pocket bit 0.25 wide and a boundary bit 0.5 wide this is 0.125 + 0.25 = 0.375. Another
// pocket bit type at 40 percent step-over adds 0.05 instead of 0.125, giving 0.3.
double VectorGroupData::outlineOffset() const
{
    double offset = 0;
    if (Pocket::liveBit(pocketBit)) {
        double half = pocketBit->width(float(maxDepth)) * 0.5;
        if (pocketBit->resolvedType() != Bit::Straight)
            half *= stepOverPercent / 100.0;
        offset += half;
    }
    if (Pocket::liveBit(boundaryBit))
        offset += boundaryBit->width(float(maxDepth)) * 0.5;
    return offset;
}

// Only direct children are added; an outline deeper down lies within one of them and belongs to
// that child's own region.
void VectorGroupData::appendChildOutlines(unsigned short id, PointPath::Polylines& polygons) const
{
    const auto it = regions.constFind(id);
    if (it == regions.cend())
        return;
    for (unsigned short child : it->children) {
        const auto c = regions.constFind(child);
        if (c != regions.cend())
            polygons.append(c->boundaryPts);
    }
}

// Makes the boundary path for a region and returns it for the caller to store, but stores the
// matching pocket path itself. With no live boundary bit, or with the boundary switched off, it
// returns null and leaves the pocket path as it was.
PointPath* VectorGroupData::centerlineSingleRegion(unsigned short id)
{
    // A bit that is no longer live is forgotten here, so the tests that follow need only check for
    // null.
    if (!Pocket::liveBit(boundaryBit))
        boundaryBit = nullptr;
    if (!boundaryBit || !boundaryEnabled)
        return nullptr;
    PointPath::Polylines polygons{boundaryPts(id)};
    appendChildOutlines(id, polygons);
    PointPath* path = nullptr;
    if (isVBit(boundaryBit))
        path = new VectorGroupPointPath(polygons, boundaryBit, maxDepth);
    else
        path = new InsetPointPath(polygons, boundaryBit, maxDepth, pocketMaxPassDepth);
    // Without a pocket bit an older pocket path stays in place, which is why turnOn and init clear
    // it themselves.
    if (pocketBit)
        regions[id].setPocketPath(pocketSingleRegion(id));
    return path;
}

// Makes the pocket path from the region's outline followed by its children's. The caller takes
// over the returned path; null means there is no live pocket bit.
PointPath* VectorGroupData::pocketSingleRegion(unsigned short id)
{
    if (!Pocket::liveBit(pocketBit))
        pocketBit = nullptr;
    if (!pocketBit)
        return nullptr;
    PointPath::Polylines polygons{boundaryPts(id)};
    appendChildOutlines(id, polygons);
    // The laser takes 100 in place of the group's step-over percentage, and no outline offset is
    // set.
    if (laser)
        return new PocketRegionPointPath(polygons, pocketBit, maxDepth, pocketMaxPassDepth, 100, 2);
    auto* path = new PocketRegionPointPath(polygons, pocketBit, maxDepth, pocketMaxPassDepth, stepOverPercent, 0);
    // The offset is set after construction, so the path has to be marked dirty to be worked out
    // with it.
    if (Pocket::liveBit(boundaryBit)) {
        path->outlineOffset = outlineOffset();
        path->markDirty();
    }
    return path;
}

// Type and state are set before the path is made. The region is looked up again afterwards,
// because making the path writes to the map as well.
void VectorGroupData::turnOn(unsigned short id)
{
    RegionInfo& r = regions[id];
    r.type = RegionInfo::Centerline;
    r.state = RegionInfo::On;
    PointPath* path = centerlineSingleRegion(id);
    regions[id].setPointPath(path);
    if (!pocketBit)
        regions[id].setPocketPath(nullptr);
}

// Both paths are released; outline points, level and children stay, so the region can be turned on
// again without a new mask.
void VectorGroupData::turnOff(unsigned short id)
{
    RegionInfo& r = regions[id];
    r.type = RegionInfo::None;
    r.state = RegionInfo::Off;
    r.setPointPath(nullptr);
    r.setPocketPath(nullptr);
}

// ---- Tool modes ----

int VectorGroupData::fillParity() const
{
    // The first region that is on, by ascending id, decides for the group. With none on, 0 selects
    // the even levels, which include the outermost outlines at level 2.
    for (auto it = regions.cbegin(); it != regions.cend(); ++it)
        if (it->state == RegionInfo::On)
            return it->level & 1;
    return 0;
}

// Brings one region into line with the mode in force. Returns false, with nothing changed, for
// Toggle, where each region is chosen by hand, and for an unknown id.
bool VectorGroupData::applyToolModeToRegion(unsigned short id)
{
    if (toolMode == Toggle || !regions.contains(id))
        return false;
    // If the first region that is on has level 2, a region at level 3 is turned off and one at
    // level 4 is turned on.
    if (toolMode == Alternating) {
        const int parity = fillParity();
        if ((regions[id].level & 1) != parity)
            turnOff(id);
        else
            turnOn(id);
    } else {
        turnOn(id);
    }
    changed = true;
    return true;
}

void VectorGroupData::applyToolModeToNewRegions(const QMap<unsigned short, RegionInfo>& old)
{
    if (toolMode == Toggle)
        return;
    // The keys are copied first, because applying the mode writes to the map.
    const QList<unsigned short> ids = regions.keys();
    for (unsigned short id : ids)
        if (!old.contains(id))
            applyToolModeToRegion(id);
}

// Applies a pick at a board position to the region found there. The mode is stored, so that a
// later rebuild treats new outlines the same way. A position outside the mask changes nothing, not
// even the mode.
void VectorGroupData::centerlineRegion(int x, int y, ToolMode mode)
{
    const int index = maskIndex(x, y);
    if (index < 0 || size_t(index) >= mask.size())
        return;
    const unsigned short id = mask[size_t(index)];
    if (!regions.contains(id))
        return;
    toolMode = mode;
    // A region that is on but of another type does not count as cut, so it is turned into a
    // centerline.
    const auto isCut = [this](unsigned short k) {
        const RegionInfo& r = regions[k];
        return r.state == RegionInfo::On && r.type == RegionInfo::Centerline;
    };
    const QList<unsigned short> ids = regions.keys();
    switch (mode) {
    case Toggle:
        if (isCut(id))
            turnOff(id);
        else
            turnOn(id);
        break;
    case Alternating: {
        // The picked region sets the parity, so it always ends up cut. Picking one at level 3
        // turns on levels 1, 3 and 5 and turns off 2 and 4. Regions already cut are skipped and
        // keep their paths.
        const int parity = regions[id].level & 1;
        for (unsigned short k : ids) {
            if ((regions[k].level & 1) != parity) {
                if (regions[k].state != RegionInfo::Off)
                    turnOff(k);
            } else if (!isCut(k)) {
                turnOn(k);
            }
        }
        break;
    }
    case All:
        for (unsigned short k : ids)
            if (!isCut(k))
                turnOn(k);
        break;
    }
    changed = true;
}

void VectorGroupData::pocketRegion(int, int, ToolMode) {}

// Switches the regions off but keeps the mask, the outlines and the tool mode.
void VectorGroupData::clearAll()
{
    const QList<unsigned short> ids = regions.keys();
    for (unsigned short id : ids)
        turnOff(id);
    changed = true;
}

// ---- Settings ----

void VectorGroupData::setBit(Bit* bit)
{
    // Null is ignored here, so the boundary bit cannot be taken away this way; setPocketBit, by
    // contrast, accepts null.
    if (!bit || bit == boundaryBit)
        return;
    boundaryBit = bit;
    changed = true;
    // A path can take the new bit only if its class suits it. Going from a V bit to a straight
    // one, or the other way, needs a new path; otherwise the existing one is changed in place.
    const bool vBit = isVBit(bit);
    const QList<unsigned short> ids = cutRegions();
    for (unsigned short id : ids) {
        PointPath* path = regions[id].regionPath.get();
        if (auto* v = dynamic_cast<VectorGroupPointPath*>(path); v && vBit) {
            if (v->bit() != bit) {
                v->setBit(bit);
                v->setDepthLimit(0);
            }
        } else if (auto* inset = dynamic_cast<InsetPointPath*>(path); inset && !vBit) {
            if (inset->bit != bit) {
                inset->bit = bit;
                inset->markDirty();
            }
        } else {
            PointPath* fresh = centerlineSingleRegion(id);
            regions[id].setPointPath(fresh);
        }
        // The pocket's distance from the outline includes half the boundary bit's width, so a new
        // boundary bit shifts the pocket as well.
        if (auto* pocket = dynamic_cast<PocketRegionPointPath*>(regions[id].pocketPath.get()); pocket && pocketBit) {
            pocket->outlineOffset = outlineOffset();
            pocket->markDirty();
        }
    }
}

// Null removes the pockets of all cut regions. Otherwise an existing pocket path is given the new
// bit, and a region without one gets a new path. Boundary paths are not touched.
void VectorGroupData::setPocketBit(Bit* bit)
{
    if (bit == pocketBit)
        return;
    // Stored before the loop, because outlineOffset and pocketSingleRegion read the member and not
    // the argument.
    pocketBit = bit;
    changed = true;
    const QList<unsigned short> ids = cutRegions();
    for (unsigned short id : ids) {
        RegionInfo& r = regions[id];
        if (auto* pocket = dynamic_cast<PocketRegionPointPath*>(r.pocketPath.get())) {
            if (!bit) {
                r.setPocketPath(nullptr);
                continue;
            }
            pocket->bit = bit;
            pocket->outlineOffset = outlineOffset();
            pocket->markDirty();
        } else if (bit) {
            PointPath* fresh = pocketSingleRegion(id);
            regions[id].setPocketPath(fresh);
        }
    }
}

// The depth also decides how wide the bits cut, since outlineOffset takes their width at maxDepth.
// Pocket paths therefore get a new offset along with the new depth, and the member has to be set
// before the loop.
void VectorGroupData::setMaxDepth(double depth)
{
    if (depth == maxDepth)
        return;
    maxDepth = depth;
    changed = true;
    const QList<unsigned short> ids = cutRegions();
    for (unsigned short id : ids) {
        RegionInfo& r = regions[id];
        if (auto* v = dynamic_cast<VectorGroupPointPath*>(r.regionPath.get())) {
            v->setDepthLimit(depth);
        } else if (auto* inset = dynamic_cast<InsetPointPath*>(r.regionPath.get())) {
            inset->depth = depth;
            inset->markDirty();
        }
        if (auto* pocket = dynamic_cast<PocketRegionPointPath*>(r.pocketPath.get())) {
            pocket->depth = depth;
            pocket->outlineOffset = outlineOffset();
            pocket->markDirty();
        }
    }
}

// The offset does not depend on the depth per pass, so here it is left alone.
void VectorGroupData::setMaxPassDepth(double depth)
{
    if (depth == pocketMaxPassDepth)
        return;
    pocketMaxPassDepth = depth;
    changed = true;
    for (unsigned short id : cutRegions())
        if (auto* pocket = dynamic_cast<PocketRegionPointPath*>(regions[id].pocketPath.get())) {
            pocket->maxPassDepth = depth;
            pocket->markDirty();
        }
}

// The step-over scales the pocket bit's share of the offset for bits that are not straight, so the
// offset is worked out again with it.
void VectorGroupData::setStepOverPercent(double percent)
{
    if (percent == stepOverPercent)
        return;
    stepOverPercent = percent;
    changed = true;
    for (unsigned short id : cutRegions())
        if (auto* pocket = dynamic_cast<PocketRegionPointPath*>(regions[id].pocketPath.get())) {
            pocket->stepOver = percent;
            pocket->outlineOffset = outlineOffset();
            pocket->markDirty();
        }
}

// ---- Mask queries ----

bool VectorGroupData::isOnPixel(int x, int y) const
{
    // A group whose mask was refused, or not built yet, has no cells and so nothing on.
    if (mask.empty())
        return false;
    // Checked before the index is formed, since an x past the end of a row would give a cell in
    // the next one. Bounds from 10.4 to 20.2 accept x from 10 to 20.
    if (x < int(groupBounds.x1) || x >= std::ceil(groupBounds.x2) || y < int(groupBounds.y1) ||
        y >= std::ceil(groupBounds.y2))
        return false;
    const int index = maskIndex(x, y);
    if (index < 0 || size_t(index) >= mask.size())
        return false;
    const unsigned short id = mask[size_t(index)];
    // Cells outside the outlines never count as on, whatever state the entry under UNKNOWN has.
    if (id == UNKNOWN)
        return false;
    const auto it = regions.constFind(id);
    return it != regions.cend() && it->state == RegionInfo::On;
}
