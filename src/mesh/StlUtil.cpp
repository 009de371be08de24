#include "mesh/StlUtil.h"

#include "geometry/legacy/Plane3d.h"
#include "mesh/MeshProgress.h"
#include "mesh/ProgressHelper.h"
#include "mesh/StlTriangle.h"
#include "mesh/StlTriangleEdge.h"
#include "patterns/Pattern.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

Point3d<double> position(const StlVertex* v)
{
    return {v->x, v->y, v->z};
}

bool finite(const Point3d<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The edge's end that is not `v`.
StlVertex* farEnd(const StlTriangleEdge* e, const StlVertex* v)
{
    return e->vertexA == v ? e->vertexB : e->vertexA;
}

int clampToInt(unsigned int v)
{
    return v > unsigned(INT_MAX) ? INT_MAX : int(v);
}

// The fold-over test of one end `v` of a collapse to `to`, over the
// triangles at v that do not hold `other`: each one's edge away from v, with
// the plane through that edge upright on the triangle; moving v across that
// plane would turn the triangle over.
bool foldsOver(const StlVertex* v, const StlVertex* other, const Point3d<double>& to)
{
    const Point3d<double> from = position(v);
    for (const StlTriangleEdge* e : v->edges)
        for (const StlTriangle* t : e->triangles) {
            const StlVertex* c[3] = {t->corner(0), t->corner(1), t->corner(2)};
            if (c[0] == other || c[1] == other || c[2] == other)
                continue;
            // Each triangle at v is reached through both of its edges there;
            // the test is the same both times, so it runs from the edge that
            // starts at v's corner.
            const int j = c[0] == v ? 0 : c[1] == v ? 1 : c[2] == v ? 2 : -1;
            if (j >= 0 && t->edge[j] != e)
                continue;
            const StlTriangleEdge* away = t->edge[2];
            for (int i = 0; i < 2; ++i)
                if (t->edge[i]->vertexA != v && t->edge[i]->vertexB != v) {
                    away = t->edge[i];
                    break;
                }
            const Point3d<double> s = position(away->vertexA);
            Plane3d upright;
            upright.set(s, position(away->vertexB), s + Point3d<double>(t->a, t->b, t->c));
            if (upright.distance(from) * upright.distance(to) < 0)
                return true;
        }
    return false;
}

} // namespace

StlUtil::StlUtil() : lowestVertex(-DBL_MAX, -DBL_MAX, -DBL_MAX) {}

StlUtil::~StlUtil()
{
    deleteLists();
}

StlUtil::Key StlUtil::_key(double x, double y, double z)
{
    // Adding 0.0 makes -0 into 0, which compare equal as the coordinates do.
    const double c[3] = {x + 0.0, y + 0.0, z + 0.0};
    Key k;
    std::memcpy(&k.x, &c[0], 8);
    std::memcpy(&k.y, &c[1], 8);
    std::memcpy(&k.z, &c[2], 8);
    return k;
}

size_t StlUtil::KeyHash::operator()(const Key& k) const
{
    // splitmix64's finaliser on each coordinate: the low mantissa bits of
    // grid positions are mostly zero, so a plain product would leave them so.
    const auto mix = [](uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    return size_t(mix(k.x ^ mix(k.y ^ mix(k.z))));
}

StlVertex* StlUtil::insertVertex(double x, double y, double z)
{
    return &vertices.try_emplace(_key(x, y, z), x, y, z).first->second;
}

const StlVertex* StlUtil::findVertex(double x, double y, double z) const
{
    const auto it = vertices.find(_key(x, y, z));
    return it == vertices.end() ? &lowestVertex : &it->second;
}

void StlUtil::deleteLists()
{
    for (StlTriangle* t : std::as_const(triangles))
        delete t;
    triangles.clear();
    // Freed in address order: after the sorts by cost the list is in no
    // order of memory, and millions of scattered frees cost more than the
    // sort.
    std::sort(edges.begin(), edges.end(), std::less<StlTriangleEdge*>());
    for (StlTriangleEdge* e : std::as_const(edges))
        delete e;
    edges.clear();
    vertices.clear();
}

void StlUtil::appendTriangles(const QList<StlFile::Facet>& facets, ProgressHelper* progress)
{
    if (vertices.empty())
        vertices.reserve(size_t(facets.size()) / 2 + 16);
    triangles.reserve(triangles.size() + facets.size());
    for (qsizetype i = 0; i < facets.size(); ++i) {
        if (progress)
            progress->update(int(i));
        const StlFile::Facet& f = facets[i];
        // A corner that is not finite would poison the quadrics of all its
        // neighbours; such a facet is no triangle.
        if (!finite(f.vertex[0]) || !finite(f.vertex[1]) || !finite(f.vertex[2]))
            continue;
        StlVertex* c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = insertVertex(f.vertex[k].x, f.vertex[k].y, f.vertex[k].z);
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        triangles.append(new StlTriangle(&edges, c[0], c[1], c[2]));
    }
}

void StlUtil::computeEdgeCosts()
{
    // Each end's quadric is computed once: nothing changes it between the
    // edges that share the end.
    ++_linkSerial;
    for (StlTriangleEdge* e : std::as_const(edges)) {
        if (e->removed)
            continue;
        for (StlVertex* v : {e->vertexA, e->vertexB})
            if (v->linkSerial != _linkSerial) {
                v->computeErrorQuadric();
                v->linkSerial = _linkSerial;
            }
        e->computeCost();
    }
    edges.sort();
}

bool StlUtil::checkEdge(StlTriangleEdge* e)
{
    // The tests have no side effects, so the cheap ones go first.
    if (e->removed)
        return false;
    StlVertex* const A = e->vertexA;
    StlVertex* const B = e->vertexB;
    // Edges on an open border, and every edge of a triangle that touches
    // one, stay.
    if (e->triangles.size() != 2)
        return false;
    for (const StlTriangle* t : e->triangles)
        if (!t->removed)
            for (const StlTriangleEdge* k : t->edge)
                if (k->triangles.size() != 2)
                    return false;
    // No collapse onto a third vertex, even one that has lost its edges.
    const bool onEnd =
        (e->x == A->x && e->y == A->y && e->z == A->z) || (e->x == B->x && e->y == B->y && e->z == B->z);
    if (!onEnd) {
        const StlVertex* at = findVertex(e->x, e->y, e->z);
        const bool found = !(at->x == lowestVertex.x && at->y == lowestVertex.y && at->z == lowestVertex.z);
        if (found && at != A && at != B)
            return false;
    }
    // The link test: A and B may share no neighbour but the far corners of
    // the two triangles on e.
    const unsigned int serial = ++_linkSerial;
    for (StlTriangleEdge* k : std::as_const(A->edges)) {
        if (k == e || k->removed)
            continue;
        StlVertex* v = farEnd(k, A);
        v->linkSerial = serial;
        v->linkFlag = true;
    }
    for (const StlTriangle* t : e->triangles)
        for (int i = 0; i < 3; ++i) {
            StlVertex* v = t->corner(i);
            v->linkSerial = serial;
            v->linkFlag = false;
        }
    for (const StlTriangleEdge* k : std::as_const(B->edges)) {
        if (k == e || k->removed)
            continue;
        const StlVertex* v = farEnd(k, B);
        if (v->linkSerial == serial && v->linkFlag)
            return false;
    }
    const Point3d<double> to(e->x, e->y, e->z);
    return !foldsOver(A, B, to) && !foldsOver(B, A, to);
}

unsigned int StlUtil::collapseTriangles(StlTriangleEdge* e)
{
    const unsigned int count = unsigned(e->triangles.size());
    while (!e->triangles.isEmpty()) {
        StlTriangle* t = e->triangles.first();
        const int which = t->whichEdge(e);
        if (which == 0) {
            // Not reached through the structure's own links; dropped so the
            // loop always ends.
            e->triangles.removeFirst();
            continue;
        }
        StlTriangleEdge* K = which == 1 ? t->edge[2] : t->edge[0];
        StlTriangleEdge* L = which == 2 ? t->edge[2] : t->edge[1];
        K->unlinkTriangle(t);
        L->unlinkTriangle(t);
        StlVertex* apex = (K->vertexA == L->vertexA || K->vertexA == L->vertexB) ? K->vertexA : K->vertexB;
        const bool apexIsA = K->vertexA == apex;
        // The triangles across L move to K, each corner keeping its role: the
        // apex stays the apex, L's other end becomes K's other end.
        const StlTriangleList across = L->triangles;
        for (StlTriangle* u : across) {
            for (int j = 0; j < 3; ++j) {
                if (u->edge[j] != L)
                    continue;
                const bool cornerIsApex = u->corner(j) == apex;
                u->edge[j] = K;
                u->end[j] = (cornerIsApex == apexIsA) ? 0 : 1;
            }
            K->triangles.append(u);
        }
        L->triangles.clear();
        L->setRemoved();
        t->setRemoved();
    }
    return count;
}

StlVertex* StlUtil::collapseEdge(StlTriangleEdge* e)
{
    StlVertex* const A = e->vertexA;
    StlVertex* const B = e->vertexB;
    StlVertex* w = insertVertex(e->x, e->y, e->z);
    for (StlVertex* end : {A, B}) {
        if (w == end)
            continue;
        const StlTriangleEdgeList moving = end->edges;
        end->edges.clear();
        for (StlTriangleEdge* k : moving) {
            if (k == e || k->removed)
                continue;
            if (k->vertexA == end)
                k->vertexA = w;
            else
                k->vertexB = w;
            w->edges.append(k);
        }
    }
    e->setRemoved();
    w->combineErrorQuadric(A, B);
    return w;
}

void StlUtil::updateVertexCost(StlVertex* v)
{
    for (StlTriangleEdge* e : std::as_const(v->edges))
        if (!e->removed)
            e->computeCost();
}

void StlUtil::simplify(unsigned int targetTriangles, double maxError, ProgressHelper* progress)
{
    qsizetype n = triangles.size();
    const qsizetype interval = n / 20;
    computeEdgeCosts();
    _startSorts();
    StlTriangleEdgeList list = edges;
    qsizetype attempts = 0;
    bool done = true;
    do {
        done = true;
        bool finished = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (n <= qsizetype(targetTriangles)) {
                finished = true;
                break;
            }
            StlTriangleEdge* e = list[i];
            // A cost equal to the bound is collapsed.
            if (e->cost > maxError || e->cost == StlTriangleEdge::NoCollapse)
                continue;
            if (checkEdge(e)) {
                n -= collapseTriangles(e);
                StlVertex* w = collapseEdge(e);
                updateVertexCost(w);
                for (StlTriangleEdge* k : std::as_const(w->edges))
                    if (!k->removed)
                        _noteMoved(k);
            } else {
                e->setCost(StlTriangleEdge::NoCollapse);
                _noteMoved(e);
            }
            // Between sorts the walk goes down the stale order.
            if (++attempts >= interval) {
                _sortEdges();
                list = edges;
                attempts = 0;
                break;
            }
        }
        if (!list.isEmpty() && !(list.first()->cost > maxError) &&
            list.first()->cost != StlTriangleEdge::NoCollapse)
            done = finished;
        if (progress) {
            if (progress->cancelled)
                return;
            progress->value = int(n);
            progress->show();
        }
    } while (!done);
}

void StlUtil::_startSorts()
{
    _order.clear();
    _order.reserve(size_t(edges.size()));
    for (StlTriangleEdge* e : std::as_const(edges))
        _order.push_back({e->cost, e, e->id});
    _moved.clear();
    _movedBits.assign(size_t(edges.size()) / 64 + 1, 0);
    _settled = 0;
}

void StlUtil::_noteMoved(StlTriangleEdge* e)
{
    uint64_t& word = _movedBits[e->id >> 6];
    const uint64_t bit = uint64_t(1) << (e->id & 63);
    if (word & bit)
        return;
    word |= bit;
    _moved.push_back(e);
}

// The order edges.sort() gives (ties in no particular order), for the sorts
// of one simplification, which know more. Only the edges around each
// collapse and the refused ones change their cost between two sorts, and the
// simplification notes each: the others keep their place from the last sort
// and are taken from the order as it stood, in one pass over it that never
// visits an edge. An edge that was removed and then refused (the largest
// cost) never changes again, so it joins a tail of such edges at the end
// that later sorts skip; late in a simplification most edges are there.
void StlUtil::_sortEdges()
{
    const size_t live = _order.size() - _settled;
    std::vector<SortEntry> moved, dead;
    moved.reserve(_moved.size());
    for (StlTriangleEdge* e : _moved) {
        e->costChanged = false;
        if (e->removed && e->cost == StlTriangleEdge::NoCollapse)
            dead.push_back({e->cost, e, e->id});
        else
            moved.push_back({e->cost, e, e->id});
    }
    const auto byCost = [](const SortEntry& a, const SortEntry& b) { return a.cost < b.cost; };
    std::sort(moved.begin(), moved.end(), byCost);
    std::vector<SortEntry> merged;
    merged.reserve(live);
    size_t j = 0;
    for (size_t i = 0; i < live; ++i) {
        const SortEntry& kept = _order[i];
        if (_movedBits[kept.id >> 6] & (uint64_t(1) << (kept.id & 63)))
            continue;
        while (j < moved.size() && byCost(moved[j], kept))
            merged.push_back(moved[j++]);
        merged.push_back(kept);
    }
    while (j < moved.size())
        merged.push_back(moved[j++]);
    merged.insert(merged.end(), dead.begin(), dead.end());
    if (merged.size() != live) {
        // Some cost moved unnoted: the plain sort still gives the order.
        edges.sort();
        _startSorts();
        return;
    }
    std::copy(merged.begin(), merged.end(), _order.begin());
    StlTriangleEdge** all = edges.data();
    for (size_t i = 0; i < live; ++i)
        all[i] = _order[i].edge;
    for (StlTriangleEdge* e : _moved)
        _movedBits[e->id >> 6] &= ~(uint64_t(1) << (e->id & 63));
    _moved.clear();
    _settled += dead.size();
}

StlShape StlUtil::toStlShape() const
{
    StlShape shape;
    shape.facets.reserve(triangles.size());
    for (const StlTriangle* t : triangles) {
        if (t->removed)
            continue;
        StlFile::Facet f;
        for (int i = 0; i < 3; ++i)
            f.vertex[i] = position(t->corner(i));
        const Point3d<double>* v = f.vertex;
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0] || (v[1] - v[0]).cross(v[2] - v[0]).isZero())
            continue;
        f.normal = Point3d<double>(t->a, t->b, t->c);
        f.attribute = 0;
        shape.append(f);
    }
    return shape;
}

StlShape StlUtil::simplify(const StlShape& shape)
{
    deleteLists();
    appendTriangles(shape.facets, nullptr);
    simplify(static_cast<unsigned int>(double(triangles.size()) * 0.1), DBL_MAX, nullptr);
    return toStlShape();
}

bool StlUtil::writeBand(const StlShape& band, const QString& path)
{
    return band.saveBinary(path, nullptr);
}

bool StlUtil::readBand(const QString& path, qsizetype count, StlShape* band)
{
    StlFile file;
    if (!file.open(path, StlFile::Read))
        return false;
    *band = StlShape(&file, nullptr);
    const bool whole = file.errorText.isNull() && band->facets.size() == count;
    file.close();
    return whole;
}

StlShape StlUtil::fromPattern(Pattern pattern, MeshProgress* dialog, double maxError,
                              unsigned int targetTriangles)
{
    const Pattern::Data* data = pattern.body;
    // A body whose size is not its grid's (an outline drawn at another size)
    // holds no heights for these cells.
    const bool heights = data && data->grid && data->width() == data->gridWidth &&
                         data->height() == data->gridHeight && data->resolution > 0;
    const int W = heights ? data->width() : 0;
    const int H = heights ? data->height() : 0;
    const int r = heights ? data->resolution : 0;
    const float s = heights ? data->rise / float(data->depth) : NAN;
    // The band arithmetic divides by the width and by the rows per band.
    if (W < 1 || W > BandCells || H < 1 || !std::isfinite(s)) {
        deleteLists();
        return StlShape();
    }
    const int R = BandCells / W;
    const int N = (H + R - 1) / R;
    if (maxError < 0 || std::isnan(maxError))
        maxError = 0.5 / r;
    if (targetTriangles == 0)
        targetTriangles = 1;
    const double maxError2 = maxError * maxError;

    ProgressHelper progress(dialog);
    if (dialog) {
        dialog->setMaximum((N + 1) * 100);
        dialog->setValue(0);
    }

    // The bands are parked in a private folder: fixed names in a shared one
    // would replace the user's files, collide between two runs and stay
    // behind when writing fails. The folder goes with this scope.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("hb-stlbands-XXXXXX")));
    bool failed = !folder.isValid();
    const auto bandPath = [&](int k) { return folder.filePath(QStringLiteral("stltmp%1").arg(k)); };
    std::vector<qsizetype> bandFacets(size_t(N), 0);

    const double res = r;
    const auto height = [&](int c, int i) { return double(data->cell(c, i) * s); };
    for (int k = 0; k < N && !failed; ++k) {
        deleteLists();
        if (progress.cancelled)
            break;
        const int first = k * R;
        const int end = k == N - 1 ? H - 1 : first + R;
        progress.setStage(0, first, end);
        QList<StlFile::Facet> facets;
        for (int i = first; i < end; ++i) {
            progress.update(i);
            for (int c = 0; c + 1 < W; ++c) {
                const double h00 = height(c, i), h10 = height(c + 1, i);
                const double h11 = height(c + 1, i + 1), h01 = height(c, i + 1);
                const Point3d<double> p00(c / res, i / res, h00), p10((c + 1) / res, i / res, h10);
                const Point3d<double> p11((c + 1) / res, (i + 1) / res, h11),
                    p01(c / res, (i + 1) / res, h01);
                StlFile::Facet f;
                Plane3d plane;
                // A NaN height is not zero.
                if (!(h11 == 0 && h10 == 0 && h00 == 0)) {
                    plane.set(p00, p10, p11);
                    f.normal = plane.normal();
                    f.vertex[0] = p11;
                    f.vertex[1] = p10;
                    f.vertex[2] = p00;
                    facets.append(f);
                }
                if (!(h00 == 0 && h01 == 0 && h11 == 0)) {
                    plane.set(p11, p01, p00);
                    f.normal = plane.normal();
                    f.vertex[0] = p00;
                    f.vertex[1] = p01;
                    f.vertex[2] = p11;
                    facets.append(f);
                }
            }
        }
        progress.setStage(1, 0, int(facets.size()));
        appendTriangles(facets, &progress);
        facets = QList<StlFile::Facet>();
        const unsigned int bandTarget = targetTriangles / unsigned(N);
        progress.setStage(2, int(triangles.size()), clampToInt(bandTarget));
        simplify(bandTarget, maxError2, &progress);
        const StlShape band = toStlShape();
        bandFacets[size_t(k)] = band.facets.size();
        // A band without facets (a relief zero there) has nothing to park.
        if (!band.facets.isEmpty() && !writeBand(band, bandPath(k)))
            failed = true;
        progress.step += 1;
        progress.setStage(0, 0, 1);
        progress.show();
    }
    deleteLists();

    StlShape result;
    if (!progress.cancelled && !failed) {
        qsizetype total = 0;
        for (qsizetype count : bandFacets)
            total += count;
        result.facets.reserve(total);
        for (int k = 0; k < N; ++k) {
            if (bandFacets[size_t(k)] == 0)
                continue;
            StlShape band;
            if (!readBand(bandPath(k), bandFacets[size_t(k)], &band)) {
                failed = true;
                break;
            }
            for (const StlFile::Facet& f : std::as_const(band.facets))
                result.append(f);
        }
    }
    folder.remove();
    if (progress.cancelled || failed) {
        if (failed)
            qWarning("StlUtil::fromPattern: a band of the relief could not be parked in or read back from %s",
                     qPrintable(folder.path()));
        return StlShape();
    }

    progress.setStage(1, 0, int(result.facets.size()));
    appendTriangles(result.facets, &progress);
    progress.setStage(2, int(triangles.size()), clampToInt(targetTriangles));
    simplify(targetTriangles, maxError2, &progress);
    result = toStlShape();
    progress.step += 1;
    progress.setStage(0, 0, 1);
    progress.show();

    deleteLists();
    result.centerObject();
    TransformMatrix flip;
    flip.factory(TransformMatrix::FlipY);
    result.transform(flip);
    result.name = pattern.name;
    return result;
}
