// Editable outlines from path carvings: the traced outline is sampled
// densely, its corners found, anchors chosen by Douglas-Peucker, each span
// judged a line or a curve, and a vector outline of lines and Beziers with
// tangent handles is built from them.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"

#include "geometry/DouglasPeucker.h"
#include "paths/SmPath.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A sample of the dense outline picked as a vertex. The index is its place among the samples,
// which is how the span to the next anchor finds the samples between them; the corner flag decides
// later whether the vertex's handles may break direction.
struct Anchor {
    int index;
    QPointF p;
    bool corner;
};

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// Distance from p to the segment a-b (to a when the segment has no length).
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double l2 = d.x() * d.x() + d.y() * d.y();
    if (l2 <= 0)
        return length(p - a);
    // The clamp keeps the foot of the perpendicular on the segment: for a (0,0), b (10,0) and p
    // (13,4) u is 1.3, cut to 1, and the distance is 5, not the 4 to the endless line.
    const double u = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / l2, 0.0, 1.0);
    return length(p - (a + u * d));
}

QPointF unit(QPointF v)
{
    // A vector too short to have a direction gives the zero vector, so a handle built from it
    // falls on its anchor.
    const double l = length(v);
    return l > 1e-6 ? v / l : QPointF();
}

} // namespace

// Turns the window from a length into a count of samples, using the mean spacing round the closed
// outline. With a spacing of 0.5 and a window of 5, k is 10. The cap of an eighth of the samples
// keeps the two arms local on short outlines, and k never falls below 2.
int Carving::cornerHalfWindow(const QList<QPointF>& p, double window)
{
    const qsizetype n = p.size();
    double perimeter = 0;
    for (qsizetype i = 0; i < n; ++i)
        perimeter += ::length(p[(i + 1) % n] - p[i]);
    const double spacing = std::max(1e-6, perimeter / double(n));
    int k = static_cast<int>(std::floor(window / spacing + 0.5));
    k = std::min(k, static_cast<int>(std::max<qsizetype>(23, n) / 8));
    return std::max(k, 2);
}

// The turn at a sample is the angle between the arm arriving from k samples back and the arm
// leaving to k samples ahead: 0 on a straight run, 90 degrees at a square's corner. Indexes come
// back ascending.
QList<int> Carving::outlineCorners(const QList<QPointF>& p, double window)
{
    QList<int> corners;
    const int n = static_cast<int>(p.size());
    if (n <= 4)
        return corners;
    const int k = cornerHalfWindow(p, window);
    // No wrap-around: the first and last k points are never corners.
    QList<double> turn(n, 0.0);
    for (int c = k; c < n - k; ++c) {
        const QPointF a = p[c] - p[c - k], b = p[c + k] - p[c];
        const double la = ::length(a), lb = ::length(b);
        if (la < 1e-6 || lb < 1e-6)
            continue;
        // Rounding can push the cosine just past 1, where acos would give a NaN.
        turn[c] = std::acos(std::clamp((a.x() * b.x() + a.y() * b.y()) / (la * lb), -1.0, 1.0));
    }
    for (int c = k; c < n - k; ++c) {
        if (turn[c] < M_PI / 4)
            continue;
        bool largest = true;
        // Samples beside a corner also turn sharply, so only the window's peak counts. Equal peaks
        // do not exclude each other.
        for (int j = c - k; j <= c + k && largest; ++j)
            largest = j == c || turn[j] <= turn[c];
        if (largest)
            corners.append(c);
    }
    return corners;
}

Carving* Carving::buildSmoothCLinesFromOutline(double factor)
{
    if (_carvingType != PathCarving)
        return nullptr;
    if (dirty)
        updateCarving(0);
    SmPath* path = getSmPath();
    if (!path)
        return nullptr;
    double x = 0, y = 0, w = 0, h = 0;
    dimensions(&x, &y, &w, &h);
    const double size = std::max(1.0, std::hypot(w, h));
    const double tol = std::max(2.0, size / 250);
    const double step = std::max(0.5, size / 2000);
    const double window = std::max(size / 200, 4 * step);

    // If the evaluation fails, the list stays empty, no anchors arise and the method returns null
    // further down.
    QList<QPointF> p;
    if (path->evaluate(step))
        for (long i = 0; i < path->sampleCount(); ++i) {
            double px = 0, py = 0;
            path->getPoint(i, px, py);
            p.append(QPointF(px, py));
        }
    // The outline is treated as cyclic from here on, so a repeated closing point would add a span
    // without length.
    if (p.size() > 1 && ::length(p.last() - p.first()) <= 1e-6)
        p.removeLast();
    const int n = static_cast<int>(p.size());

    const QList<int> corners = outlineCorners(p, window);
    const double t = factor * tol;
    QList<bool> isAnchor(n, false);
    if (n > 1) {
        std::vector<double> xs, ys;
        xs.reserve(static_cast<size_t>(n));
        ys.reserve(static_cast<size_t>(n));
        for (const QPointF& q : std::as_const(p)) {
            xs.push_back(q.x());
            ys.push_back(q.y());
        }
        std::vector<uint8_t> keep;
        DouglasPeucker::reduceFromSegments(xs.data(), ys.data(), xs.size(), t, keep);
        for (int i = 0; i < n; ++i)
            isAnchor[i] = keep[static_cast<size_t>(i)] != 0;
    }
    // Corners stay anchors even where the reduction dropped them.
    for (int c : corners)
        isAnchor[c] = true;

    QList<Anchor> anchors;
    for (int i = 0; i < n; ++i) {
        if (!isAnchor[i])
            continue;
        const Anchor next{i, p[i], corners.contains(i)};
        // Anchors within t of the last one kept merge into it. A corner displaces a plain anchor;
        // between two corners the earlier stays.
        if (!anchors.isEmpty() && ::length(next.p - anchors.last().p) <= t) {
            if (next.corner && !anchors.last().corner)
                anchors.last() = next;
            continue;
        }
        anchors.append(next);
    }
    // The same merge across the seam, stopping at three anchors.
    while (anchors.size() > 3 && ::length(anchors.last().p - anchors.first().p) <= t) {
        if (anchors.last().corner && !anchors.first().corner)
            anchors.first() = anchors.last();
        anchors.removeLast();
    }
    // Fewer than three anchors enclose nothing: no carving, so that the
    // caller does not replace the user's outline by an empty one.
    const int m = static_cast<int>(anchors.size());
    if (m < 3)
        return nullptr;

    // A span without samples between its ends, or with hardly any chord, keeps these defaults and
    // counts as a line.
    QList<bool> lineSpan(m, true);
    QList<double> deviation(m, 0.0);
    int lines = 0;
    for (int i = 0; i < m; ++i) {
        const Anchor& a = anchors[i];
        const Anchor& b = anchors[(i + 1) % m];
        const QPointF chord = b.p - a.p;
        const double l = ::length(chord);
        QList<QPointF> dense;
        if (i + 1 < m)
            for (int j = a.index + 1; j < b.index; ++j)
                dense.append(p[j]);
        else
            for (int j = a.index + 1; j < n; ++j)
                dense.append(p[j]);
        if (l >= 1e-9 && !dense.isEmpty()) {
            double dev = 0, signedSum = 0;
            for (QPointF q : std::as_const(dense)) {
                dev = std::max(dev, segmentDistance(q, a.p, b.p));
                signedSum += (chord.x() * (q.y() - a.p.y()) - chord.y() * (q.x() - a.p.x())) / l;
            }
            const double mean = std::fabs(signedSum / dense.size());
            deviation[i] = dev;
            // The signed mean exposes a bow to one side, while wobble about the chord cancels out;
            // the largest deviation limits that wobble. For a chord of 100 and t of 4 the limits
            // are 0.5 and 3: a bow 2 high averages about 1.3 and becomes a curve, though its
            // deviation alone would pass.
            lineSpan[i] = mean <= 0.005 * l && dev <= std::max(0.01 * l, std::max(3.0, t / 4));
        }
        lines += lineSpan[i];
    }
    int cornerAnchors = 0;
    for (const Anchor& a : std::as_const(anchors))
        cornerAnchors += a.corner;
    qDebug("outline: %d dense pts, %d detected corners -> %d anchors (%d of them corners), %d line, %d curve "
           "(tol %.1f u, corner window %.1f u)",
           n, static_cast<int>(corners.size()), m, cornerAnchors, lines, m - lines, t, window);
    if (m < 25) {
        QString spans;
        for (int i = 0; i < m; ++i)
            spans += QStringLiteral(" %1:%2(%3u)")
                         .arg(i)
                         .arg(lineSpan[i] ? QStringLiteral("line") : QStringLiteral("CURVE"))
                         .arg(deviation[i], 0, 'f', 1);
        qDebug("outline segments:%s", qPrintable(spans));
    }

    auto* made = new Carving(_board, _face, VectorOutline);
    made->name = name + QStringLiteral("_converted");
    // Kept parallel to the anchors, null entries included, so that one index serves both lists.
    QList<Vertex*> madeVertices;
    for (const Anchor& a : std::as_const(anchors))
        madeVertices.append(made->addVertex(a.p.x(), a.p.y(), Vertex::OutlinePoint, Vertex::BezierForm,
                                             Vertex::PlainJoin, nullptr));
    for (int i = 0; i < m; ++i) {
        Vertex* v = madeVertices[i];
        if (!v)
            continue;
        const QPointF a = anchors[i].p;
        const QPointF prev = anchors[(i + m - 1) % m].p;
        const QPointF next = anchors[(i + 1) % m].p;
        const double lin = ::length(a - prev), lout = ::length(next - a);
        QPointF out, in;
        // Each handle follows its own chord for a third of its length, so the two sides may meet
        // at an angle.
        if (anchors[i].corner || lin < 1e-6 || lout < 1e-6) {
            v->_setIntersect(Vertex::PlainJoin, true);
            out = a + (lout / 3) * unit(next - a);
            in = a - (lin / 3) * unit(a - prev);
        } else {
            v->_setIntersect(Vertex::TangentJoin, true);
            // Both handles lie on one line, parallel to the chord between the neighbours, so the
            // curve passes smoothly. With neighbours (0,0) and (60,0) about (30,30), they end near
            // (15.9,30) and (44.1,30).
            QPointF tangent = next - prev;
            if (::length(tangent) >= 1e-6)
                tangent /= ::length(tangent);
            out = a + (lout / 3) * tangent;
            in = a - (lin / 3) * tangent;
        }
        // A vertex's form describes the span leaving it, so only the outgoing handle is laid back
        // on the chord.
        if (lineSpan[i])
            out = a + (lout / 3) * unit(next - a);
        v->_setForm(lineSpan[i] ? Vertex::LineForm : Vertex::BezierForm, true);
        v->setNextBezierControlPoint(out.x(), out.y(), nullptr);
        v->setPrevBezierControlPoint(in.x(), in.y(), nullptr);
    }
    made->setAutoClose(true);
    made->setDirty();
    return made;
}

// True does not promise a result from buildSmoothCLinesFromOutline, which accepts path carvings
// only and can still return null for them.
bool Carving::canConvertToCLines() const
{
    const bool text = pattern.body && pattern.body->text;
    return _carvingType == PathCarving || (_carvingType == PatternCarving && text) ||
           (_carvingType == VectorOutline && decorated && text);
}
