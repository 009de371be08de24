// Later cuts over pockets cut earlier: where a pocket earlier in the cut
// order has already removed the wood, a later vector cut starts its passes
// at the pocket's floor and its moves between cuts stay low inside it.
#include "compiler/Piece.h"

#include "bits/Bit.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// The cleared depth of one earlier pocket, cell by cell (board units).
struct ClearedGrid {
    double originX = 0;
    double originY = 0;
    int cols = 0;
    int rows = 0;
    std::vector<float> cells;
};

struct Offset {
    int i;
    int j;
    // How far above the bit's tip its profile lies at this offset (board
    // units): 0 for a flat-bottomed bit.
    double rise;
};

// The height of a bit's profile above its tip at a radius (inches): the
// least depth at which the bit is that wide. A bit that never gets that
// wide gives the largest depth searched.
double profileRise(Bit* bit, double radius)
{
    if (!bit || radius <= 0)
        return 0;
    constexpr double Flat = 1e-4;
    if (bit->width(float(Flat)) / 2.0 >= radius - 1e-9)
        return 0;
    double lo = Flat, hi = 4.0;
    const double widest = bit->width(float(hi));
    // A bit without a known profile counts as flat.
    if (widest <= 0)
        return 0;
    if (widest / 2.0 < radius - 1e-9)
        return hi;
    for (int k = 0; k < 30; ++k) {
        const double mid = (lo + hi) / 2;
        if (bit->width(float(mid)) / 2.0 >= radius - 1e-9)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// The cells within radius R of the centre, k cells each way.
std::vector<Offset> footprint(double R, int k, double c, Bit* bit, double upi)
{
    std::vector<Offset> out;
    for (int i = -k; i <= k; ++i)
        for (int j = -k; j <= k; ++j) {
            const double dx = i * c, dy = j * c;
            if (dx * dx + dy * dy <= R * R)
                out.push_back({i, j, bit ? profileRise(bit, std::hypot(dx, dy) / upi) * upi : 0.0});
        }
    return out;
}

double bitWidth(const CutElement* e)
{
    return e->bitEntry ? e->bitEntry->width : 0;
}

ClearedGrid buildGrid(const VectorElement* pocket, double c, double upi)
{
    ClearedGrid g;
    const double r = bitWidth(pocket) * upi / 2;
    g.originX = pocket->xMin - r - c;
    g.originY = pocket->yMin - r - c;
    g.cols = int(std::ceil((pocket->xMax - pocket->xMin + 2 * r + 2 * c) / c)) + 1;
    g.rows = int(std::ceil((pocket->yMax - pocket->yMin + 2 * r + 2 * c) / c)) + 1;
    g.cells.assign(size_t(std::max(0, g.cols)) * std::max(0, g.rows), 0.0f);
    // The bit's tip reaches the depth only under its centre; a ball or V
    // bit leaves its profile's height above the depth further out.
    const std::vector<Offset> foot = footprint(r, int(std::floor(r / c)), c, pocket->bitEntry->bit, upi);
    auto stamp = [&](double x, double y, double value) {
        const long col = std::lround((x - g.originX) / c);
        const long row = std::lround((y - g.originY) / c);
        for (const Offset& o : foot) {
            const long cc = col + o.i, rr = row + o.j;
            if (cc < 0 || rr < 0 || cc >= g.cols || rr >= g.rows)
                continue;
            float& cell = g.cells[size_t(rr) * g.cols + cc];
            cell = std::max(cell, float(value - o.rise));
        }
    };
    const QList<TykMath::Point3d>& pts = pocket->points;
    for (const TykMath::Point3d& p : pts)
        if (p.z > 0)
            stamp(p.x, p.y, p.z);
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        const TykMath::Point3d& p = pts[i];
        const TykMath::Point3d& q = pts[i + 1];
        if (p.z <= 0 || q.z <= 0)
            continue;
        const int m = int(std::hypot(q.x - p.x, q.y - p.y) / c);
        if (m <= 1)
            continue;
        for (int k = 1; k < m; ++k) {
            const double f = double(k) / m;
            stamp(p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), std::min(p.z, q.z));
        }
    }
    return g;
}

bool overlaps(const CutElement* a, const CutElement* b)
{
    return a->xMin <= b->xMax && b->xMin <= a->xMax && a->yMin <= b->yMax && b->yMin <= a->yMax;
}

} // namespace

void Piece::_useEarlierPockets(const QList<CutElement*>& ordered)
{
    const double c = std::max(1, upi / 64);
    const double a = 0.05 * upi;
    std::map<const VectorElement*, ClearedGrid> grids;
    QList<const VectorElement*> pockets;
    int cutsLifted = 0, pointsTotal = 0, skipsTotal = 0;
    for (CutElement* element : ordered) {
        auto* e = dynamic_cast<VectorElement*>(element);
        if (!e || !e->bitEntry || !e->bitEntry->bit)
            continue;
        const bool laser = e->bitEntry->isLaser();
        std::vector<const ClearedGrid*> under;
        if (!laser && (e->kind == CutElement::Vector || e->kind == CutElement::Pocket) && e->boxValid() &&
            !pockets.isEmpty()) {
            for (const VectorElement* p : std::as_const(pockets)) {
                if (!overlaps(e, p))
                    continue;
                auto it = grids.find(p);
                if (it == grids.end())
                    it = grids.emplace(p, buildGrid(p, c, upi)).first;
                under.push_back(&it->second);
            }
        }
        if (!laser && e->pocket && e->boxValid())
            pockets.append(e);
        if (under.empty())
            continue;
        // The element is rewritten below: a plan made of it as it was goes.
        _dropSealedPlan(e);

        const double R = bitWidth(e) * upi / 2;
        const std::vector<Offset> foot = footprint(R, int(std::ceil(R / c)), c, nullptr, upi);
        bool cached = false;
        double lastX = 0, lastY = 0, lastAnswer = 0;
        auto clearedDepthAt = [&](double x, double y) {
            if (cached && std::fabs(x - lastX) <= c / 2 && std::fabs(y - lastY) <= c / 2)
                return lastAnswer;
            double best = 0;
            for (const ClearedGrid* g : under) {
                const long col = std::lround((x - g->originX) / c);
                const long row = std::lround((y - g->originY) / c);
                double m = 1e30;
                for (const Offset& o : foot) {
                    const long cc = col + o.i, rr = row + o.j;
                    const double v =
                        cc < 0 || rr < 0 || cc >= g->cols || rr >= g->rows ? 0.0 : g->cells[size_t(rr) * g->cols + cc];
                    m = std::min(m, v);
                    if (m <= 0)
                        break;
                }
                best = std::max(best, m);
            }
            cached = true;
            lastX = x;
            lastY = y;
            lastAnswer = std::max(0.0, best);
            return lastAnswer;
        };

        const double cutBefore = e->maxCut;
        const qsizetype n = e->points.size();
        e->maxCut = 0;
        e->maxZ = 0;
        int lifted = 0;
        for (qsizetype i = 0; i < n; ++i) {
            TykMath::Point3d& p = e->points[i];
            if (p.z > 0) {
                const double d = clearedDepthAt(p.x, p.y);
                if (d - a > p.z)
                    p.z = d - a;
                const double f = std::min(d, p.z);
                if (f > e->depthOffset(i)) {
                    e->holdDepthOffsets();
                    e->depthOffsets[i] = f;
                    ++lifted;
                }
            }
            e->maxZ = std::max(e->maxZ, p.z);
            e->maxCut = std::max(e->maxCut, p.z - e->depthOffset(i));
        }
        e->skipDepths = QList<float>(e->points.size(), 0.0f);
        int low = 0;
        for (qsizetype i = 0; i < e->points.size();) {
            if (e->points[i].z != 0) {
                ++i;
                continue;
            }
            qsizetype j = i;
            double floor = 1e30;
            while (j < e->points.size() && e->points[j].z == 0) {
                floor = std::min(floor, clearedDepthAt(e->points[j].x, e->points[j].y));
                ++j;
            }
            if (floor - a > 0) {
                for (qsizetype k = i; k < j; ++k)
                    e->skipDepths[k] = float(floor - a);
                ++low;
            }
            i = j;
        }
        qDebug("earlier pockets: %d point(s) lifted, deepest bite %.4f -> %.4f in, %d skip(s) kept low", lifted,
               cutBefore / upi, e->maxCut / upi, low);
        if (lifted > 0 || low > 0)
            ++cutsLifted;
        pointsTotal += lifted;
        skipsTotal += low;
    }
    if (cutsLifted > 0)
        qDebug("earlier pockets: %d cut(s) lifted at %d point(s), %d skip(s) kept low", cutsLifted, pointsTotal,
               skipsTotal);
}
