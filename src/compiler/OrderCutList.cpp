#include "compiler/OrderCutList.h"

#include <algorithm>
#include <QDebug>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

uint32_t cutDistance(const CutPoint& a, const CutPoint& b)
{
    const long long dx = std::llabs((long long)a.x - b.x);
    const long long dy = std::llabs((long long)a.y - b.y);
    return uint32_t(dx + dy);
}

bool sameTool(const BitEntry* a, const BitEntry* b)
{
    return a && b && a->sameTool(b);
}

// Coordinates within this of 0, the distances between points stay well below
// 2^31: the cut distance's 32 bits are then the whole distance.
constexpr int GridReach = 1 << 29;

bool withinReach(const CutPoint& p)
{
    return std::abs(p.x) < GridReach && std::abs(p.y) < GridReach;
}

// Points in the cells of a square grid, taken one at a time as the nearest
// to a point by the cut distance, the first in the list of equals: what a
// scan of every point left, in list order, answers, in about constant time a
// take. A cell r rings away from the point's (clamped) cell is at least
// (r - 1) cells plus one unit away along the axis it is r away in, so the
// rings end once that passes the best distance found (ties may still lie at
// it).
class NearestGrid {
public:
    explicit NearestGrid(const std::vector<CutPoint>& points) : _points(points)
    {
        long long x1 = 0, y1 = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            const CutPoint& p = points[k];
            if (k == 0 || p.x < _x0)
                _x0 = p.x;
            if (k == 0 || p.y < _y0)
                _y0 = p.y;
            if (k == 0 || p.x > x1)
                x1 = p.x;
            if (k == 0 || p.y > y1)
                y1 = p.y;
        }
        const long long side = std::max<long long>(1, std::llround(std::ceil(std::sqrt(double(points.size())))));
        const long long span = std::max(x1 - _x0, y1 - _y0) + 1;
        _cell = std::max<long long>(1, (span + side - 1) / side);
        _columns = int((x1 - _x0) / _cell) + 1;
        _rows = int((y1 - _y0) / _cell) + 1;
        _cells.resize(size_t(_columns) * size_t(_rows));
        for (size_t k = 0; k < points.size(); ++k)
            _cells[_cellOf(points[k])].push_back(int(k));
    }

    // The nearest point left to ref (the first of equals), which is taken.
    int take(const CutPoint& ref)
    {
        const int cx = _clamp(ref.x, _x0, _columns), cy = _clamp(ref.y, _y0, _rows);
        int best = -1;
        uint32_t bestD = 0;
        auto look = [&](int column, int row) {
            if (column < 0 || row < 0 || column >= _columns || row >= _rows)
                return;
            for (const int k : _cells[size_t(row) * size_t(_columns) + size_t(column)]) {
                const uint32_t d = cutDistance(_points[size_t(k)], ref);
                if (best < 0 || d < bestD || (d == bestD && k < best)) {
                    best = k;
                    bestD = d;
                }
            }
        };
        const int rings = std::max(_columns, _rows);
        for (int r = 0; r <= rings; ++r) {
            if (best >= 0 && r > 0 && (long long)(r - 1) * _cell + 1 > (long long)bestD)
                break;
            if (r == 0) {
                look(cx, cy);
                continue;
            }
            for (int column = cx - r; column <= cx + r; ++column) {
                look(column, cy - r);
                look(column, cy + r);
            }
            for (int row = cy - r + 1; row <= cy + r - 1; ++row) {
                look(cx - r, row);
                look(cx + r, row);
            }
        }
        if (best >= 0) {
            std::vector<int>& in = _cells[_cellOf(_points[size_t(best)])];
            in.erase(std::find(in.begin(), in.end(), best));
        }
        return best;
    }

    // The points not yet taken, in list order.
    std::vector<int> left() const
    {
        std::vector<int> out;
        for (const std::vector<int>& in : _cells)
            out.insert(out.end(), in.begin(), in.end());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    // The cell along one axis of a coordinate, the nearest one for a
    // coordinate off the grid.
    int _clamp(long long v, long long origin, int count) const
    {
        if (v < origin)
            return 0;
        return int(std::min<long long>((v - origin) / _cell, count - 1));
    }
    size_t _cellOf(const CutPoint& p) const
    {
        return size_t((p.y - _y0) / _cell) * size_t(_columns) + size_t((p.x - _x0) / _cell);
    }

    const std::vector<CutPoint>& _points;
    long long _x0 = 0, _y0 = 0, _cell = 1;
    int _columns = 1, _rows = 1;
    std::vector<std::vector<int>> _cells;
};

// Faces with fewer cuts of one tool are ordered by the plain scan.
constexpr size_t GridFrom = 64;

} // namespace

bool OrderCutList::nearestByGrid = true;

void OrderCutList::ToolMap::append(BitEntry* key, CutElement* element)
{
    auto it = _lists.find(key);
    if (it == _lists.end()) {
        _keys.append(key);
        it = _lists.insert(key, {});
    }
    it->append(element);
}

void OrderCutList::OrderCutNode::removeInnerNode(OrderCutNode* node)
{
    innerNodes.removeOne(node);
}

OrderCutList::~OrderCutList()
{
    qDeleteAll(allNodes);
}

BitEntry* OrderCutList::addUniqueBit(BitEntry* entry)
{
    if (!entry)
        return nullptr;
    for (BitEntry* e : uniqueBits)
        if (e->sameTool(entry))
            return e;
    uniqueBits.append(entry);
    return entry;
}

OrderCutList::Phase& OrderCutList::phaseFor(BitEntry* entry)
{
    return entry && entry->isLaser() ? laser : regular;
}

void OrderCutList::insert(CutElement* element)
{
    if (!element || element->kind > CutElement::Keyhole)
        return;
    BitEntry* key = addUniqueBit(element->bitEntry);
    Phase& phase = phaseFor(key);
    switch (element->kind) {
    case CutElement::Raster: phase.rasters.append(key, element); break;
    case CutElement::CutThru: phase.cutThrus.append(key, element); break;
    case CutElement::EdgeRout: phase.edgeRouts.append(key, element); break;
    default: phase.vectors.append(key, element); break;
    }
}

void OrderCutList::sort()
{
    ordered.clear();
    CutElement* last = nullptr;
    sortPhase(regular, last, false);
    sortPhase(laser, last, true);
}

CutElement* OrderCutList::takeNext()
{
    return ordered.isEmpty() ? nullptr : ordered.takeFirst();
}

void OrderCutList::sortVectors(const List& list, CutElement*& last, bool byContainment)
{
    if (byContainment)
        sortByCut(list, last);
    else
        sortByDist(list, last, nullptr);
}

void OrderCutList::sortByDist(List list, CutElement*& last, Done* done)
{
    // The nearest next, the last one's tool first, a pocket kept against a
    // nearer cut that is not one; the first of equals in the list's order
    // wins. Each element's point, kind and tool are looked at once: a pick
    // only compares numbers.
    struct Item {
        CutElement* element;
        CutPoint at;
        int tool; // index into tools
        bool pocket;
        bool candidate;
    };
    std::vector<Item> items;
    items.reserve(size_t(list.size()));
    std::vector<BitEntry*> tools;
    for (CutElement* e : std::as_const(list)) {
        BitEntry* entry = e->bitEntry;
        const auto known = std::find(tools.begin(), tools.end(), entry);
        const int tool = int(known - tools.begin());
        if (known == tools.end())
            tools.push_back(entry);
        items.push_back({e, rotary ? e->endPoint() : e->startPoint(), tool, e->kind == CutElement::Pocket, true});
    }
    list.clear();
    // One tool, no pocket and nothing waiting: the nearest start by the
    // distance alone, the first of equals, found in a grid of the starts.
    bool plain = !done && tools.size() == 1 && items.size() >= GridFrom && nearestByGrid;
    std::vector<CutPoint> starts;
    if (plain) {
        starts.reserve(items.size());
        for (const Item& item : items) {
            plain = plain && !item.pocket && withinReach(item.at);
            starts.push_back(item.at);
        }
    }
    if (plain) {
        NearestGrid grid(starts);
        size_t left = items.size();
        for (; left > 0; --left) {
            CutPoint ref;
            if (last)
                ref = rotary ? last->startPoint() : last->endPoint();
            else if (rotary)
                ref = {startX, 0, 0};
            // Too far off for the grid's distances: the rest by the scan.
            if (!withinReach(ref))
                break;
            CutElement* picked = items[size_t(grid.take(ref))].element;
            ordered.append(picked);
            last = picked;
        }
        std::vector<Item> rest;
        if (left > 0)
            for (const int k : grid.left())
                rest.push_back(items[size_t(k)]);
        items.swap(rest);
    }
    // Whether each tool is the last element's, for the tool of the last pick.
    std::vector<char> same(tools.size(), 0);
    const BitEntry* sameFor = nullptr;
    bool sameKnown = false;
    while (!items.empty()) {
        CutPoint ref;
        if (last)
            ref = rotary ? last->startPoint() : last->endPoint();
        else if (rotary)
            ref = {startX, 0, 0};

        // Without dependencies every element stays a candidate.
        if (done) {
            bool any = false;
            for (Item& item : items) {
                item.candidate = depsDone(item.element, *done);
                any = any || item.candidate;
            }
            if (!any)
                for (Item& item : items)
                    item.candidate = true;
        }

        BitEntry* lastTool = last ? last->bitEntry : nullptr;
        if (lastTool && (!sameKnown || sameFor != lastTool)) {
            for (size_t t = 0; t < tools.size(); ++t)
                same[t] = sameTool(tools[t], lastTool) ? 1 : 0;
            sameFor = lastTool;
            sameKnown = true;
        }
        qsizetype best = -1;
        uint32_t bestD = 0;
        for (qsizetype k = 0; k < qsizetype(items.size()); ++k) {
            const Item& c = items[size_t(k)];
            if (!c.candidate)
                continue;
            const uint32_t d = cutDistance(c.at, ref);
            if (best < 0) {
                best = k;
                bestD = d;
                continue;
            }
            const Item& b = items[size_t(best)];
            if (lastTool) {
                const bool cSame = same[size_t(c.tool)];
                const bool bSame = same[size_t(b.tool)];
                if (cSame && !bSame) {
                    best = k;
                    bestD = d;
                    continue;
                }
                if (!cSame && bSame)
                    continue;
            }
            if (d >= bestD)
                continue;
            if (b.pocket && !c.pocket)
                continue;
            best = k;
            bestD = d;
        }
        CutElement* picked = items[size_t(best)].element;
        items.erase(items.begin() + best);
        ordered.append(picked);
        last = picked;
        if (done)
            done->insert(picked);
    }
}

void OrderCutList::sortByCut(const List& list, CutElement*& last)
{
    for (CutElement* e : list)
        insertCut(e);
    while (CutElement* e = takeClosest(last)) {
        ordered.append(e);
        last = e;
    }
    if (!allNodes.isEmpty()) {
        // Strict containment has no cycles, so this cannot happen; never
        // drop the work if it does.
        qWarning("OrderCutList: %d node(s) left with none free", int(allNodes.size()));
        for (OrderCutNode* n : allNodes) {
            ordered.append(n->element);
            last = n->element;
        }
        qDeleteAll(allNodes);
        allNodes.clear();
        freeNodes.clear();
    }
}

void OrderCutList::insertCut(CutElement* element)
{
    auto* node = new OrderCutNode(element, this);
    const QList<OrderCutNode*> before = allNodes;
    allNodes.append(node);
    freeNodes.append(node);
    if (!element->boxValid())
        return;
    auto inside = [](const CutElement* outer, const CutElement* inner) {
        return outer->xMin < inner->xMin && outer->yMin < inner->yMin && inner->xMax < outer->xMax &&
               inner->yMax < outer->yMax;
    };
    for (OrderCutNode* other : before) {
        if (!other->element->boxValid())
            continue;
        OrderCutNode* outer = nullptr;
        OrderCutNode* inner = nullptr;
        if (inside(element, other->element)) {
            outer = node;
            inner = other;
        } else if (inside(other->element, element)) {
            outer = other;
            inner = node;
        } else {
            continue;
        }
        inner->outerNodes.append(outer);
        if (outer->innerNodes.isEmpty())
            freeNodes.removeOne(outer);
        outer->insertInnerNode(inner);
    }
}

CutElement* OrderCutList::takeClosest(CutElement* last)
{
    if (freeNodes.isEmpty())
        return nullptr;
    const CutPoint ref = last ? last->endPoint() : CutPoint{};
    OrderCutNode* best = nullptr;
    uint32_t bestD = 0;
    for (OrderCutNode* n : freeNodes) {
        const uint32_t d = cutDistance(n->element->startPoint(), ref);
        if (!best || d < bestD) {
            best = n;
            bestD = d;
        }
    }
    for (OrderCutNode* outer : best->outerNodes) {
        outer->removeInnerNode(best);
        if (outer->innerNodes.isEmpty())
            freeNodes.append(outer);
    }
    allNodes.removeOne(best);
    freeNodes.removeOne(best);
    CutElement* e = best->element;
    delete best;
    return e;
}

void OrderCutList::findPocketDeps(Phase& phase)
{
    pocketDeps.clear();
    if (rotary)
        return;
    List gathered;
    List pockets;
    for (BitEntry* key : phase.vectors.keys())
        for (CutElement* e : phase.vectors[key]) {
            if ((e->kind != CutElement::Vector && e->kind != CutElement::Pocket) || !e->boxValid())
                continue;
            gathered.append(e);
            if (static_cast<VectorElement*>(e)->pocket)
                pockets.append(e);
        }
    if (pockets.isEmpty())
        return;
    for (CutElement* e : gathered) {
        auto* ev = static_cast<VectorElement*>(e);
        for (CutElement* p : pockets) {
            auto* pv = static_cast<VectorElement*>(p);
            if (p != e && pv->maxZ < ev->maxZ - 0.5 && p->xMin <= e->xMin && e->xMax <= p->xMax &&
                p->yMin <= e->yMin && e->yMax <= p->yMax)
                pocketDeps[e].append(p);
        }
    }
}

bool OrderCutList::depsDone(CutElement* element, const Done& done) const
{
    auto it = pocketDeps.constFind(element);
    if (it == pocketDeps.constEnd())
        return true;
    for (CutElement* p : *it)
        if (!done.contains(p))
            return false;
    return true;
}

void OrderCutList::findToolRoles(Phase& phase, CutElement* last, int& continuing, int& handOver) const
{
    continuing = -1;
    handOver = -1;
    BitEntry* lastTool = last ? last->bitEntry : nullptr;
    const QList<BitEntry*>& keys = phase.vectors.keys();
    for (int i = 0; i < keys.size(); ++i) {
        if (continuing < 0 && lastTool && sameTool(keys[i], lastTool)) {
            continuing = i;
            continue;
        }
        if (phase.cutThrus.contains(keys[i]))
            handOver = i;
    }
}

void OrderCutList::sortPhase(Phase& phase, CutElement*& last, bool byContainment)
{
    // Rasters, widest bit first; equal widths keep their first-use order.
    QList<BitEntry*> rasterKeys = phase.rasters.keys();
    auto width = [](const BitEntry* key) { return key ? key->width : 0.125f; };
    std::stable_sort(rasterKeys.begin(), rasterKeys.end(),
                     [&](const BitEntry* a, const BitEntry* b) { return width(a) > width(b); });
    for (BitEntry* key : rasterKeys)
        sortByDist(phase.rasters[key], last, nullptr);

    if (&phase == &regular)
        findPocketDeps(phase);
    else
        pocketDeps.clear();

    // Tools are named by their index among the keys (-1 none): a null key
    // (work without a bit) is a tool like any other.
    const QList<BitEntry*> keys = phase.vectors.keys();
    int continuing = -1;
    int handOver = -1;
    findToolRoles(phase, last, continuing, handOver);
    if (pocketDeps.isEmpty()) {
        // The continuing tool first, the hand-over tool last, so the vector
        // work ends with a tool the cut-throughs also use.
        if (continuing >= 0)
            sortVectors(phase.vectors[keys[continuing]], last, byContainment);
        for (int i = 0; i < keys.size(); ++i)
            if (i != continuing && i != handOver)
                sortVectors(phase.vectors[keys[i]], last, byContainment);
        if (handOver >= 0)
            sortVectors(phase.vectors[keys[handOver]], last, byContainment);
    } else {
        QList<BitEntry*> preferred;
        if (continuing >= 0)
            preferred.append(keys[continuing]);
        for (int i = 0; i < keys.size(); ++i)
            if (i != continuing && i != handOver)
                preferred.append(keys[i]);
        if (handOver >= 0)
            preferred.append(keys[handOver]);

        QHash<CutElement*, BitEntry*> toolOf;
        for (BitEntry* tool : preferred)
            for (CutElement* e : phase.vectors[tool])
                toolOf.insert(e, tool);
        QHash<BitEntry*, QList<BitEntry*>> after; // tool -> tools it must follow
        for (auto it = pocketDeps.constBegin(); it != pocketDeps.constEnd(); ++it)
            for (CutElement* p : it.value()) {
                BitEntry* et = toolOf.value(it.key());
                BitEntry* pt = toolOf.value(p);
                if (et != pt && !after[et].contains(pt))
                    after[et].append(pt);
            }
        QList<BitEntry*> placed;
        while (placed.size() < preferred.size()) {
            BitEntry* pick = nullptr;
            for (BitEntry* tool : preferred) {
                if (placed.contains(tool))
                    continue;
                bool ready = true;
                for (BitEntry* pre : after.value(tool))
                    if (!placed.contains(pre))
                        ready = false;
                if (ready) {
                    pick = tool;
                    break;
                }
            }
            if (!pick)
                for (BitEntry* tool : preferred)
                    if (!placed.contains(tool)) {
                        pick = tool;
                        break;
                    }
            placed.append(pick);
        }
        Done done;
        for (BitEntry* tool : placed)
            sortByDist(phase.vectors[tool], last, &done);
        qDebug("pocket first: %d cut(s) wait for a pocket", int(pocketDeps.size()));
    }

    for (BitEntry* key : phase.cutThrus.keys())
        sortByCut(phase.cutThrus[key], last);
    for (BitEntry* key : phase.edgeRouts.keys())
        sortByDist(phase.edgeRouts[key], last, nullptr);
}
