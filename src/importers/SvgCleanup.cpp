// The SVG importer's clean-up: coincident neighbouring points of one carving,
// and the passes that drop repeated outlines, outlines covered edge for edge
// by others, outlines filling the same box, and specks too small to carve.
// Traced art holds the same outline many times (a fill and its stroke,
// stacked copies) and tens of thousands of carvings, so the pairwise passes
// compare only the carvings that can match, found through a grid.
#include "importers/SvgImporter.h"

#include "importers/SvgLog.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

using TykMath::Point2d;

namespace {

constexpr double MatchDistance = 2.0;
constexpr double MinBoxArea = 200.0;
constexpr double AreaRatio = 0.85;
constexpr double MinOverlap = 0.9;
constexpr double MinLength = 8.0;
constexpr double MinClosedArea = 20.0;

std::vector<Point2d> outlinePoints(const Carving* c)
{
    std::vector<Point2d> out;
    for (const Vertex* v : c->vertices())
        if (v->vertexType == Vertex::OutlinePoint)
            out.emplace_back(v->ConsPoint::x, v->ConsPoint::y);
    return out;
}

// The outline points with, after each one that starts a curve, its two
// control points: a polygon that holds the drawn outline.
std::vector<Point2d> drawnPoints(const Carving* c)
{
    std::vector<const Vertex*> v;
    for (const Vertex* q : c->vertices())
        if (q->vertexType == Vertex::OutlinePoint)
            v.push_back(q);
    std::vector<Point2d> out;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vertex* a = v[i];
        out.emplace_back(a->ConsPoint::x, a->ConsPoint::y);
        if (a->form != Vertex::BezierForm || (i + 1 == v.size() && !c->autoClose))
            continue;
        const Vertex* b = v[(i + 1) % v.size()];
        out.emplace_back(a->ConsPoint::x + a->nextHandle->x, a->ConsPoint::y + a->nextHandle->y);
        out.emplace_back(b->ConsPoint::x + b->prevHandle->x, b->ConsPoint::y + b->prevHandle->y);
    }
    return out;
}

struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double area() const { return (x2 - x1) * (y2 - y1); }
};

Box boxOf(const std::vector<Point2d>& p)
{
    Box b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const Point2d& q : p) {
        b.x1 = std::min(b.x1, q.x);
        b.y1 = std::min(b.y1, q.y);
        b.x2 = std::max(b.x2, q.x);
        b.y2 = std::max(b.y2, q.y);
    }
    return b;
}

struct Cell {
    long long x;
    long long y;
    int level;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && level == o.level; }
};

size_t qHash(const Cell& c, size_t seed = 0)
{
    return qHashMulti(seed, c.x, c.y, c.level);
}

long long cellIndex(double v, double size)
{
    // Far outside any face the cells only need to stay distinct enough.
    const double i = std::floor(v / size);
    return i > 4e18 ? 4000000000000000000LL : (i < -4e18 ? -4000000000000000000LL : (long long)(i));
}

bool within(const Point2d& a, const Point2d& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= MatchDistance * MatchDistance;
}

// The same points, possibly starting elsewhere or running the other way.
bool repeats(const std::vector<Point2d>& a, const std::vector<Point2d>& b)
{
    const size_t m = a.size();
    for (size_t k = 0; k < m; ++k) {
        size_t s = 0;
        while (s < m && within(a[s], b[(k + s) % m]))
            ++s;
        if (s == m)
            return true;
    }
    for (size_t k = 0; k < m; ++k) {
        size_t s = 0;
        while (s < m && within(a[s], b[(k + m - 1 - s) % m]))
            ++s;
        if (s == m)
            return true;
    }
    return false;
}

// Edges that agree to half a board unit share a key, in either direction.
struct EdgeKey {
    double ax, ay, bx, by;
    bool operator==(const EdgeKey& o) const { return ax == o.ax && ay == o.ay && bx == o.bx && by == o.by; }
};

size_t qHash(const EdgeKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.ax, k.ay, k.bx, k.by);
}

EdgeKey edgeKey(const Point2d& a, const Point2d& b)
{
    // std::round rounds halves away from zero; +0.0 makes -0 and 0 one key.
    double ax = std::round(a.x * 2) + 0.0, ay = std::round(a.y * 2) + 0.0;
    double bx = std::round(b.x * 2) + 0.0, by = std::round(b.y * 2) + 0.0;
    if (bx < ax || (bx == ax && by < ay)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    return EdgeKey{ax, ay, bx, by};
}

QList<Carving*> carvingChildren(const CarvingGroup* group, QList<int>* indices)
{
    QList<Carving*> out;
    for (int i = 0; i < group->children.size(); ++i) {
        CarvingNode* n = group->children[i];
        if (n->type == CarvingNode::CarvingNodeType) {
            out.append(static_cast<Carving*>(n));
            if (indices)
                indices->append(i);
        }
    }
    return out;
}

double distance(const Vertex* a, const Vertex* b)
{
    return std::hypot(a->ConsPoint::x - b->ConsPoint::x, a->ConsPoint::y - b->ConsPoint::y);
}

// The index of v in the list, looked for back from where it stood before
// some vertices ahead of it were removed.
int indexNear(const QList<Vertex*>& list, const Vertex* v, int hint)
{
    for (int i = std::min(hint, int(list.size()) - 1); i >= 0; --i)
        if (list[i] == v)
            return i;
    return int(list.indexOf(const_cast<Vertex*>(v)));
}

} // namespace

void SvgImporter::fixDuplicates(Carving* carving)
{
    if (!carving)
        return;
    const double t = 1.0 / board->unitsPerInch();
    QList<Vertex*>& list = carving->vertices();
    int budget = int(list.size());
    // One walk: after a deletion it goes on from the outline point before the
    // place of the deletion, which gives what starting again from the
    // beginning would, without walking the whole outline once per deletion.
    Vertex* prev = nullptr;
    int i = 0;
    while (i < list.size()) {
        Vertex* v = list[i];
        if (v->vertexType != Vertex::OutlinePoint) {
            ++i;
            continue;
        }
        if (!prev || distance(prev, v) >= t || budget <= 0) {
            prev = v;
            ++i;
            continue;
        }
        const bool dropPrev = prev->form == Vertex::LineForm && v->form != Vertex::LineForm;
        Vertex* victim = dropPrev ? prev : v;
        const double x = victim->ConsPoint::x, y = victim->ConsPoint::y;
        // The outline point before the victim, where the walk goes on.
        Vertex* before = nullptr;
        if (dropPrev) {
            for (int j = indexNear(list, prev, i) - 1; j >= 0; --j)
                if (list[j]->vertexType == Vertex::OutlinePoint) {
                    before = list[j];
                    break;
                }
        } else {
            before = prev;
        }
        --budget;
        if (carving->delVertex(victim)) {
            qCDebug(lcSvg, "***deleting duplicate vertex at (%f, %f)%s", x, y,
                    dropPrev ? " (the zero-length line before a curve)" : "");
            prev = before;
            const int at = before ? indexNear(list, before, i) : -1;
            i = at + 1;
            if (!before) {
                // The first outline point went: the walk starts afresh.
                prev = nullptr;
                i = 0;
            }
        } else {
            prev = v;
            ++i;
        }
    }
}

void SvgImporter::removeDuplicates()
{
    if (!group)
        return;
    QList<int> index;
    const QList<Carving*> carvings = carvingChildren(group, &index);
    qDebug("SVG removeDuplicates: %d carvings in group", int(group->children.size()));
    const int n = int(carvings.size());
    std::vector<std::vector<Point2d>> points(n);
    std::vector<Point2d> centre(n);
    // Repeats lie within the matching distance point for point, so their box
    // centres do too: cells twice that size hold every candidate in the same
    // or a neighbouring cell.
    const double cell = 2 * MatchDistance;
    QHash<Cell, std::vector<int>> grid;
    for (int i = 0; i < n; ++i) {
        points[i] = outlinePoints(carvings[i]);
        qCDebug(lcSvg, "  carving %d: %d vdim vertices", index[i], int(points[i].size()));
        if (points[i].size() < 2)
            continue;
        const Box b = boxOf(points[i]);
        centre[i] = Point2d((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
        grid[Cell{cellIndex(centre[i].x, cell), cellIndex(centre[i].y, cell), int(points[i].size() % 1024)}]
            .push_back(i);
    }
    std::vector<char> marked(n, 0);
    int found = 0;
    for (int i = 0; i < n; ++i) {
        if (marked[i] || points[i].size() < 2)
            continue;
        const long long cx = cellIndex(centre[i].x, cell), cy = cellIndex(centre[i].y, cell);
        const int level = int(points[i].size() % 1024);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = grid.constFind(Cell{cx + dx, cy + dy, level});
                if (it == grid.constEnd())
                    continue;
                for (int j : *it) {
                    if (j <= i || marked[j] || points[j].size() != points[i].size())
                        continue;
                    if (repeats(points[i], points[j])) {
                        qCDebug(lcSvg, "  duplicate: carving %d matches carving %d (%d verts)", index[j], index[i],
                                int(points[i].size()));
                        marked[j] = 1;
                        ++found;
                    }
                }
            }
    }
    qDebug("SVG removeDuplicates: found %d duplicates", found);
    for (int i = n - 1; i >= 0; --i)
        if (marked[i])
            _removeCarving(carvings[i]);
}

void SvgImporter::removeExactDuplicates()
{
    if (!group)
        return;
    const QList<Carving*> carvings = carvingChildren(group, nullptr);
    // A carving's outline as its closed flag and, per outline point, its
    // form, position and handles on a grid far finer than the repair
    // tolerance: copies of one element drawn in one place give equal keys,
    // shapes that only lie near each other do not.
    const double grid = 1e6;
    auto key = [grid](const Carving* c) {
        QByteArray k;
        auto put = [&](double v) {
            const qint64 q = qint64(std::llround(v * grid));
            k.append(reinterpret_cast<const char*>(&q), sizeof q);
        };
        k.append(char(c->autoClose));
        for (const Vertex* v : c->vertices()) {
            if (v->vertexType != Vertex::OutlinePoint)
                continue;
            k.append(char(v->form));
            put(v->ConsPoint::x);
            put(v->ConsPoint::y);
            if (v->form == Vertex::BezierForm || (v->prevLink && v->prevLink->form == Vertex::BezierForm)) {
                put(v->prevHandle->x);
                put(v->prevHandle->y);
                put(v->nextHandle->x);
                put(v->nextHandle->y);
            }
            if (v->form == Vertex::ArcForm) {
                const D<double> m = v->center();
                put(m.dx);
                put(m.dy);
            }
        }
        return k;
    };
    QSet<QByteArray> seen;
    QList<Carving*> drop;
    for (Carving* c : carvings) {
        if (outlinePoints(c).empty()) {
            drop.append(c);
            continue;
        }
        const QByteArray k = key(c);
        if (seen.contains(k))
            drop.append(c);
        else
            seen.insert(k);
    }
    qDebug("SVG removeExactDuplicates: removing %d of %d", int(drop.size()), int(carvings.size()));
    for (qsizetype i = drop.size() - 1; i >= 0; --i)
        _removeCarving(drop[i]);
}

void SvgImporter::removeSubsetPaths()
{
    if (!group)
        return;
    const QList<Carving*> carvings = carvingChildren(group, nullptr);
    const int n = int(carvings.size());
    std::vector<std::vector<EdgeKey>> keys(n);
    QHash<EdgeKey, int> counts;
    for (int i = 0; i < n; ++i) {
        const std::vector<Point2d> p = outlinePoints(carvings[i]);
        const size_t m = p.size();
        if (m < 2)
            continue;
        // The closing edge counts too, also for an open carving.
        for (size_t s = 0; s < m; ++s)
            keys[i].push_back(edgeKey(p[s], p[(s + 1) % m]));
        std::vector<EdgeKey> distinct = keys[i];
        QSet<EdgeKey> seen;
        for (const EdgeKey& k : distinct)
            if (!seen.contains(k)) {
                seen.insert(k);
                ++counts[k];
            }
    }
    std::vector<char> marked(n, 0);
    int removed = 0;
    for (int i = 0; i < n; ++i) {
        if (keys[i].empty())
            continue;
        bool covered = true;
        for (const EdgeKey& k : keys[i])
            if (counts.value(k) < 2) {
                covered = false;
                break;
            }
        if (covered) {
            marked[i] = 1;
            ++removed;
        }
    }
    qDebug("SVG removeSubsetPaths: removing %d subset paths out of %d", removed, int(group->children.size()));
    for (int i = n - 1; i >= 0; --i)
        if (marked[i])
            _removeCarving(carvings[i]);
}

void SvgImporter::removeBBoxDuplicates()
{
    if (!group)
        return;
    QList<int> index;
    const QList<Carving*> carvings = carvingChildren(group, &index);
    const int n = int(carvings.size());
    std::vector<Box> box(n);
    std::vector<int> count(n, 0);
    std::vector<char> hasBox(n, 0);
    // Boxes that overlap by the required share are within 10 % of each other
    // in width and height, and their centres lie at most a tenth of the
    // larger box's side apart on each axis. So each box goes into the grid of
    // its size class (the class of sides from 2^k to 2^(k+1), cells an eighth
    // of 2^(k+1)), and a box's candidates are in its own class or the two
    // beside it, in the same or a neighbouring cell.
    QHash<Cell, std::vector<int>> grid;
    auto level = [](const Box& b) { return int(std::floor(std::log2(std::max(b.x2 - b.x1, b.y2 - b.y1)))); };
    auto cellSize = [](int lv) { return std::ldexp(1.0, lv - 2); };
    for (int i = 0; i < n; ++i) {
        const std::vector<Point2d> p = outlinePoints(carvings[i]);
        if (p.empty())
            continue;
        hasBox[i] = 1;
        box[i] = boxOf(p);
        count[i] = int(p.size());
        if (!(box[i].area() >= MinBoxArea) || !std::isfinite(box[i].area()))
            continue;
        const int lv = level(box[i]);
        const double size = cellSize(lv);
        const double cx = (box[i].x1 + box[i].x2) / 2, cy = (box[i].y1 + box[i].y2) / 2;
        grid[Cell{cellIndex(cx, size), cellIndex(cy, size), lv}].push_back(i);
    }
    std::vector<char> marked(n, 0);
    int dropped = 0;
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i) {
        if (marked[i] || !hasBox[i])
            continue;
        const double ai = box[i].area();
        if (!(ai >= MinBoxArea) || !std::isfinite(ai))
            continue;
        candidates.clear();
        const int lv = level(box[i]);
        const double cx = (box[i].x1 + box[i].x2) / 2, cy = (box[i].y1 + box[i].y2) / 2;
        for (int l = lv - 1; l <= lv + 1; ++l) {
            const double size = cellSize(l);
            const long long gx = cellIndex(cx, size), gy = cellIndex(cy, size);
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy) {
                    const auto it = grid.constFind(Cell{gx + dx, gy + dy, l});
                    if (it != grid.constEnd())
                        for (int j : *it)
                            if (j > i)
                                candidates.push_back(j);
                }
        }
        // In child order, as the row of i compares them.
        std::sort(candidates.begin(), candidates.end());
        for (int j : candidates) {
            if (marked[j])
                continue;
            const double aj = box[j].area();
            if (std::min(ai, aj) / std::max(ai, aj) < AreaRatio)
                continue;
            const double ix1 = std::max(box[i].x1, box[j].x1), ix2 = std::min(box[i].x2, box[j].x2);
            const double iy1 = std::max(box[i].y1, box[j].y1), iy2 = std::min(box[i].y2, box[j].y2);
            if (ix2 <= ix1 || iy2 <= iy1)
                continue;
            const double inter = (ix2 - ix1) * (iy2 - iy1);
            const double iou = inter / (ai + aj - inter);
            if (iou < MinOverlap)
                continue;
            const int drop = count[j] > count[i] ? i : j;
            if (marked[drop])
                continue;
            qCDebug(lcSvg, "  bbox-dup: [%d](%d verts,%.0f) vs [%d](%d verts,%.0f) IoU=%.3f \u2192 drop [%d]", index[i],
                    count[i], ai, index[j], count[j], aj, iou, index[drop]);
            marked[drop] = 1;
            ++dropped;
        }
    }
    qDebug("SVG removeBBoxDuplicates: removing %d paths", dropped);
    for (int i = n - 1; i >= 0; --i)
        if (marked[i])
            _removeCarving(carvings[i]);
}

void SvgImporter::removeTinyPaths()
{
    if (!group)
        return;
    int tiny = 0;
    for (int i = int(group->children.size()) - 1; i >= 0; --i) {
        if (i >= group->children.size() || group->children[i]->type != CarvingNode::CarvingNodeType)
            continue;
        auto* c = static_cast<Carving*>(group->children[i]);
        // Curved segments count with their control points: a closed outline
        // of two curves (a lens, a leaf) is a shape, not a speck.
        const std::vector<Point2d> p = drawnPoints(c);
        const size_t m = p.size();
        const bool closed = c->autoClose;
        bool remove = false;
        // A carving with no outline point at all (a polygon whose points
        // list held no whole pair) has nothing to carve.
        if (m == 0) {
            remove = true;
        } else if (closed && m < 3) {
            remove = true;
        } else if (!closed && m < 2) {
            remove = false;
        } else {
            double length = 0;
            for (size_t s = 0; s + 1 < m; ++s)
                length += p[s].distanceTo(p[s + 1]);
            if (closed)
                length += p[m - 1].distanceTo(p[0]);
            remove = length < MinLength || (closed && boxOf(p).area() < MinClosedArea);
        }
        if (remove) {
            _removeCarving(c);
            ++tiny;
        }
    }
    qDebug("SVG removeTinyPaths: removed %d tiny paths", tiny);
}

namespace {

struct Piece {
    Point2d a, b;
};

double cross(const Point2d& o, const Point2d& a, const Point2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool crosses(const Piece& p, const Piece& q)
{
    const double d1 = cross(q.a, q.b, p.a), d2 = cross(q.a, q.b, p.b);
    const double d3 = cross(p.a, p.b, q.a), d4 = cross(p.a, p.b, q.b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Pieces that run together count as crossing too.
    const double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 < 1e-6)
        return false;
    const double len = std::sqrt(len2);
    auto offLine = [&](const Point2d& r) { return std::fabs(cross(p.a, p.b, r)) / len; };
    const double qx = q.b.x - q.a.x, qy = q.b.y - q.a.y;
    const double qlen = std::hypot(qx, qy);
    auto offQ = [&](const Point2d& r) { return qlen > 0 ? std::fabs(cross(q.a, q.b, r)) / qlen : offLine(r); };
    if (offLine(q.a) > 2 || offLine(q.b) > 2 || offQ(p.a) > 2 || offQ(p.b) > 2)
        return false;
    const double ta = ((q.a.x - p.a.x) * dx + (q.a.y - p.a.y) * dy) / len2;
    const double tb = ((q.b.x - p.a.x) * dx + (q.b.y - p.a.y) * dy) / len2;
    return std::max(ta, tb) > 0.01 && std::min(ta, tb) < 0.99;
}

} // namespace

void SvgImporter::logSelfIntersections()
{
    if (!group)
        return;
    qDebug("SVG logSelfIntersections: dumping all %d remaining paths", int(group->children.size()));
    int crossing = 0;
    for (int ci = 0; ci < group->children.size(); ++ci) {
        CarvingNode* node = group->children[ci];
        if (node->type != CarvingNode::CarvingNodeType)
            continue;
        auto* c = static_cast<Carving*>(node);
        QList<Vertex*> outline;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                outline.append(v);
        const int n = int(outline.size());
        qDebug("  PATH[%d] sz=%d:", ci, n);
        for (int k = 0; k < n; ++k)
            qDebug("    v[%d](%.1f,%.1f) bez=%d", k, outline[k]->ConsPoint::x, outline[k]->ConsPoint::y,
                   outline[k]->form == Vertex::BezierForm ? 1 : 0);
        if (n <= 3)
            continue;
        std::vector<std::vector<Piece>> spans(n);
        for (int k = 0; k < n; ++k) {
            const Vertex* s = outline[k];
            const Vertex* e = outline[(k + 1) % n];
            const Point2d p0(s->ConsPoint::x, s->ConsPoint::y), p3(e->ConsPoint::x, e->ConsPoint::y);
            if (s->form == Vertex::BezierForm) {
                const Point2d p1(p0.x + s->nextHandle->x, p0.y + s->nextHandle->y);
                const Point2d p2(p3.x + e->prevHandle->x, p3.y + e->prevHandle->y);
                Point2d last = p0;
                for (int step = 1; step <= 8; ++step) {
                    const double t = step / 8.0, u = 1 - t;
                    const Point2d q(u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                                    u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y);
                    spans[k].push_back(Piece{last, q});
                    last = q;
                }
            } else {
                spans[k].push_back(Piece{p0, p3});
            }
        }
        bool found = false;
        for (int a = 0; a < n && !found; ++a)
            for (int b = a + 2; b < n && !found; ++b) {
                if (a == 0 && b == n - 1)
                    continue;
                for (const Piece& p : spans[a]) {
                    for (const Piece& q : spans[b])
                        if (crosses(p, q)) {
                            qDebug("    -> CROSSING span(%d,%d)", a, b);
                            found = true;
                            break;
                        }
                    if (found)
                        break;
                }
            }
        if (found)
            ++crossing;
    }
    qDebug("SVG logSelfIntersections: %d carvings have crossings (incl. collinear)", crossing);
}
